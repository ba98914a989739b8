#include "configuration/CameraConfigurationStore.h"

#include "ChildCase.h"
#include "TestFolder.h"
#include "configuration/CameraConfiguration.h"
#include "tests/fakes/CapturingLogSink.h"

#include <QElapsedTimer>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

namespace lumvik {
namespace {

using namespace test;

const QString noneYet = u"No camera configuration exists yet."_s;
const QString primaryInvalid =
    u"Primary camera configuration is invalid; attempting owner-only recovery."_s;
const QString notRefreshed =
    u"The camera list was saved, but its recovery copy could not be refreshed."_s;

LoggedLine line(LogLevel level, const QString &text) {
    return {level, u"configuration"_s, text};
}

QByteArray documentOf(const CameraList &cameras) {
    return CameraConfiguration{cameras}.encoded();
}

const QByteArray emptyDocument = R"({"cameras":[]})";

/// A healthy file system but for the permissions of one file, as on a memory stick without any.
class NoPermissions : public FileManager {
  public:
    explicit NoPermissions(QString path) : m_path(std::move(path)) {}
    tl::expected<void, FileError> setPermissions(const QString &path, mode_t mode) const override {
        if (path == m_path)
            return tl::unexpected(FileError{FileError::Operation::setPermissions, path, EPERM});
        return FileManager::setPermissions(path, mode);
    }

  private:
    QString m_path;
};

/// A healthy file system on which a file is another one at its second reading.
class ChangingFile : public FileManager {
  public:
    explicit ChangingFile(tl::expected<QByteArray, FileError> second)
        : m_second(std::move(second)) {}
    tl::expected<QByteArray, FileError> contents(const QString &path, qint64 limit) const override {
        return m_readings++ == 0 ? FileManager::contents(path, limit) : m_second;
    }

  private:
    tl::expected<QByteArray, FileError> m_second;
    mutable int m_readings = 0;
};

class Store : public testing::Test {
  protected:
    [[nodiscard]] QString primary() const { return folder.path(u"lumvik/cameras.json"_s); }
    [[nodiscard]] QString recovery() const {
        return folder.path(u"lumvik/cameras.last-good.json"_s);
    }
    [[nodiscard]] QStringList storedNames() const { return TestFolder::namesIn(storage); }

    void makeStorage() const { ASSERT_TRUE(QDir().mkpath(storage)); }
    void putPrimary(const QByteArray &bytes) const {
        makeStorage();
        putBytes(primary(), bytes);
    }
    void putRecovery(const QByteArray &bytes) const {
        makeStorage();
        putBytes(recovery(), bytes);
    }

    void expectLoads(const CameraList &cameras) const {
        const auto loaded = store.load();
        ASSERT_TRUE(loaded.has_value()) << qPrintable(errorDescription(loaded.error()));
        EXPECT_EQ(*loaded, cameras);
    }
    void expectLoadFails(const StoreError &error) const {
        const auto loaded = store.load();
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error(), error) << qPrintable(errorDescription(loaded.error()));
    }
    void expectSaves(const CameraList &cameras) const {
        const auto saved = store.save(cameras);
        EXPECT_TRUE(saved.has_value()) << qPrintable(errorDescription(saved.error()));
    }
    void expectSaveFails(const FileError &error) const {
        const auto saved = store.save(manyCameras(3, u"New"_s));
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error(), StoreError(error)) << qPrintable(errorDescription(saved.error()));
    }

    [[nodiscard]] FileError readError(int code) const {
        return {FileError::Operation::read, primary(), code};
    }
    [[nodiscard]] FileError writeError(int code) const {
        return {FileError::Operation::write, primary(), code};
    }

    const TestFolder folder;
    const QString storage = folder.path(u"lumvik"_s);
    const CameraConfigurationStore store{storage};
    CapturedLog log;
};

// Loading, by what stands on the disk.

TEST_F(Store, FirstRunIsAnEmptyListAndMakesNothing) {
    expectLoads({});
    EXPECT_EQ(folder.names(), QStringList());
    EXPECT_EQ(log.lines(), QList{line(LogLevel::info, noneYet)});
}

TEST_F(Store, MissingListDoesNotConsultTheRecoveryCopy) {
    putRecovery(documentOf(twoCameras()));
    expectLoads({});
    EXPECT_EQ(storedNames(), QStringList(u"cameras.last-good.json"_s));
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
    EXPECT_EQ(log.lines(), QList{line(LogLevel::info, noneYet)});
}

TEST_F(Store, GoodListIsReturned) {
    putPrimary(documentOf(twoCameras()));
    expectLoads(twoCameras());
    EXPECT_EQ(log.lines(), QList{line(LogLevel::info, u"Loaded 2 cameras."_s)});
}

TEST_F(Store, GoodListIsCopiedByteForByteOverTheRecoveryCopy) {
    const QByteArray handMade =
        "\r\n {\"cameras\":[{\"url\":\"u\",\"name\":\"n\",\"id\":1}],\"x\":2}\n\n";
    putPrimary(handMade);
    putRecovery(documentOf(twoCameras()));
    setMode(recovery(), 0644);
    expectLoads({{u"n"_s, u"u"_s}});
    EXPECT_EQ(bytesOf(primary()), handMade);
    EXPECT_EQ(bytesOf(recovery()), handMade);
    EXPECT_EQ(modeOf(recovery()), 0600);
    EXPECT_EQ(storedNames().size(), 2);
}

TEST_F(Store, LoadingLeavesTheListsOwnPermissionsAlone) {
    putPrimary(documentOf(twoCameras()));
    setMode(primary(), 0644);
    expectLoads(twoCameras());
    EXPECT_EQ(modeOf(primary()), 0644);
}

TEST_F(Store, EmptyListIsRecovered) {
    putPrimary(emptyDocument);
    putRecovery(documentOf(twoCameras()));
    expectLoads(twoCameras());
    EXPECT_EQ(bytesOf(primary()), emptyDocument);
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
}

TEST_F(Store, DamagedListIsRecoveredAndLeftAsItIs) {
    putPrimary("not JSON at all");
    putRecovery(documentOf(twoCameras()));
    setMode(recovery(), 0640);
    expectLoads(twoCameras());
    EXPECT_EQ(bytesOf(primary()), "not JSON at all");
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
    EXPECT_EQ(modeOf(recovery()), 0640);
    EXPECT_EQ(log.lines(),
              (QList{line(LogLevel::error, primaryInvalid),
                     line(LogLevel::standard,
                          u"Recovered 2 cameras from the last-known-good configuration."_s)}));
}

TEST_F(Store, RecoveryIsRepeatedUntilTheNextSave) {
    putPrimary("damaged");
    putRecovery(documentOf(twoCameras()));
    expectLoads(twoCameras());
    expectLoads(twoCameras());
    EXPECT_EQ(log.texts(u"configuration"_s).count(primaryInvalid), 2);
    expectSaves(twoCameras());
    log.clear();
    expectLoads(twoCameras());
    EXPECT_EQ(log.lines(), QList{line(LogLevel::info, u"Loaded 2 cameras."_s)});
}

TEST_F(Store, DamagedListWithoutRecoveryCopyFailsWithWhatIsWrong) {
    putPrimary("damaged");
    expectLoadFails(DecodingError::notJson);
    EXPECT_EQ(log.lines(), QList{line(LogLevel::error, primaryInvalid)});
    EXPECT_EQ(storedNames(), QStringList(u"cameras.json"_s));
}

TEST_F(Store, EmptyListWithoutRecoveryCopyHasNoCameras) {
    putPrimary(emptyDocument);
    expectLoadFails(CameraConfigurationError::noCameras);
}

TEST_F(Store, DamagedListAndDamagedCopyFailWithTheListsError) {
    putPrimary(R"({"cameras":[{}]})");
    putRecovery("damaged");
    expectLoadFails(DecodingError::badCamera);
    EXPECT_EQ(bytesOf(recovery()), "damaged");
}

TEST_F(Store, EmptyListAndDamagedCopyHaveNoCameras) {
    putPrimary(emptyDocument);
    putRecovery("damaged");
    expectLoadFails(CameraConfigurationError::noCameras);
}

TEST_F(Store, DamagedListAndEmptyCopyHaveNoCameras) {
    putPrimary("damaged");
    putRecovery(emptyDocument);
    expectLoadFails(CameraConfigurationError::noCameras);
    EXPECT_EQ(log.lines(), QList{line(LogLevel::error, primaryInvalid)});
}

TEST_F(Store, EmptyListAndEmptyCopyHaveNoCameras) {
    putPrimary(emptyDocument);
    putRecovery(emptyDocument);
    expectLoadFails(CameraConfigurationError::noCameras);
}

TEST_F(Store, UnusableCopyCountsAsDamagedWhateverItIs) {
    putPrimary("damaged");
    ASSERT_TRUE(QDir().mkpath(recovery()));
    expectLoadFails(DecodingError::notJson);
}

TEST_F(Store, ListCutOffAnywhereIsRecovered) {
    const QByteArray whole = documentOf({{u"n"_s, u"rtsp://a"_s}});
    putRecovery(documentOf(twoCameras()));
    for (qsizetype length = 0; length < whole.size(); ++length) {
        putPrimary(whole.first(length));
        expectLoads(twoCameras());
    }
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
}

TEST_F(Store, ListThatIsNotUtf8IsRecovered) {
    putPrimary("{\"cameras\":[{\"name\":\"K\xFC"
               "che\",\"url\":\"u\"}]}");
    putRecovery(documentOf(twoCameras()));
    expectLoads(twoCameras());
}

// Things other than a file in the list's place.

TEST_F(Store, FolderInTheListsPlaceIsDamage) {
    ASSERT_TRUE(QDir().mkpath(primary()));
    expectLoadFails(readError(EISDIR));
    putRecovery(documentOf(twoCameras()));
    expectLoads(twoCameras());
    expectSaveFails(writeError(EISDIR));
}

TEST_F(Store, PipeInTheListsPlaceIsDamageAndDoesNotHang) {
    makeStorage();
    ASSERT_EQ(::mkfifo(qPrintable(primary()), 0600), 0);
    expectLoadFails(readError(ENODEV));
    putRecovery(documentOf(twoCameras()));
    expectLoads(twoCameras());
    expectSaveFails(writeError(ENODEV));
}

TEST_F(Store, PipeInTheCopysPlaceDoesNotHang) {
    putPrimary("damaged");
    ASSERT_EQ(::mkfifo(qPrintable(recovery()), 0600), 0);
    expectLoadFails(DecodingError::notJson);
    expectSaves(twoCameras());
    EXPECT_EQ(log.lines().last(), line(LogLevel::error, notRefreshed));
    expectLoads(twoCameras());
}

TEST_F(Store, SocketInTheListsPlaceIsDamage) {
    makeStorage();
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, qPrintable(primary()), sizeof address.sun_path);
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    expectLoadFails(readError(ENODEV));
    ::close(descriptor);
}

TEST_F(Store, EndlessDeviceInTheListsPlaceIsDamage) {
    makeStorage();
    ASSERT_EQ(::symlink("/dev/zero", qPrintable(primary())), 0);
    expectLoadFails(readError(ENODEV));
    expectSaveFails(writeError(ENODEV));
}

TEST_F(Store, ListLargerThanSixtyFourMebibytesIsDamage) {
    putPrimary({});
    ASSERT_EQ(::truncate(qPrintable(primary()), 64 * 1024 * 1024 + 1), 0);
    expectLoadFails(readError(EFBIG));
    putRecovery(documentOf(twoCameras()));
    expectLoads(twoCameras());
}

TEST_F(Store, ListTooLargeToBeLoadedAgainIsRefusedAndTheOldOneStays) {
    expectSaves(twoCameras());
    const CameraList huge{{u"Long"_s, QString(65 * 1024 * 1024, QLatin1Char('x'))}};
    const auto saved = store.save(huge);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), StoreError(writeError(EFBIG)));
    expectLoads(twoCameras());
    const QString file = folder.path(u"export.json"_s);
    EXPECT_FALSE(store.exportCameras(huge, file).has_value());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Store, LinkThatLeadsNowhereIsNoList) {
    putRecovery(documentOf(twoCameras()));
    ASSERT_EQ(::symlink("nowhere", qPrintable(primary())), 0);
    expectLoads({});
    EXPECT_EQ(log.lines(), QList{line(LogLevel::info, noneYet)});
}

TEST_F(Store, LinkInACircleIsNoListAndIsNotReplaced) {
    makeStorage();
    ASSERT_EQ(::symlink("cameras.json", qPrintable(primary())), 0);
    expectLoads({});
    expectSaveFails(writeError(ELOOP));
}

TEST_F(Store, FileInTheFoldersPlaceIsNoListAndRefusesASave) {
    putBytes(storage, "mine");
    expectLoads({});
    expectSaveFails({FileError::Operation::createFolder, storage, ENOTDIR});
    EXPECT_EQ(bytesOf(storage), "mine");
}

// Permissions that bind: as a user other than the superuser.

TEST_F(Store, UnreadableListIsRecovered) {
    putPrimary(documentOf(manyCameras(3)));
    setMode(primary(), 0000);
    asOrdinaryUser(folder.path(), [this] { expectLoadFails(readError(EACCES)); });
    putRecovery(documentOf(twoCameras()));
    asOrdinaryUser(folder.path(), [this] { expectLoads(twoCameras()); });
}

TEST_F(Store, UnreadableCopyCountsAsDamaged) {
    putPrimary("damaged");
    putRecovery(documentOf(twoCameras()));
    setMode(recovery(), 0000);
    asOrdinaryUser(folder.path(), [this] { expectLoadFails(DecodingError::notJson); });
}

TEST_F(Store, FolderThatCannotBeEnteredIsNoFirstRun) {
    putPrimary(documentOf(twoCameras()));
    setMode(storage, 0000);
    asOrdinaryUser(folder.path(), [this] {
        expectLoadFails(readError(EACCES));
        expectSaveFails(writeError(EACCES));
    });
    setMode(storage, 0700);
}

TEST_F(Store, FolderThatCannotBeWrittenStillLoads) {
    expectSaves(twoCameras());
    setMode(storage, 0500);
    asOrdinaryUser(folder.path(), [this] {
        expectLoads(twoCameras());
        expectSaveFails(writeError(EACCES));
        expectLoads(twoCameras());
    });
    setMode(storage, 0700);
    EXPECT_EQ(storedNames().size(), 2);
}

TEST_F(Store, FolderThatCannotBeMadeRefusesASave) {
    setMode(folder.path(), 0500);
    asOrdinaryUser(folder.path(), [this] {
        expectSaveFails({FileError::Operation::createFolder, storage, EACCES});
    });
    setMode(folder.path(), 0700);
    EXPECT_EQ(folder.names(), QStringList());
}

TEST_F(Store, SavesAsAnOrdinaryUser) {
    asOrdinaryUser(folder.path(), [this] {
        expectSaves(twoCameras());
        expectLoads(twoCameras());
        EXPECT_EQ(modeOf(primary()), 0600);
        EXPECT_EQ(modeOf(recovery()), 0600);
    });
}

// Saving.

TEST_F(Store, SaveWritesBothFilesAlike) {
    expectSaves(twoCameras());
    EXPECT_EQ(bytesOf(primary()), documentOf(twoCameras()));
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
    EXPECT_EQ(storedNames(), (QStringList{u"cameras.json"_s, u"cameras.last-good.json"_s}));
    EXPECT_EQ(log.lines(),
              QList{line(LogLevel::info,
                         u"Saved 2 cameras and refreshed the owner-only recovery copy."_s)});
}

TEST_F(Store, SavedListIsLoaded) {
    expectSaves(twoCameras());
    expectLoads(twoCameras());
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
}

TEST_F(Store, BlanksAndDuplicatesSurvive) {
    const CameraList cameras{{u" a "_s, u" rtsp://x \t"_s}, {u" a "_s, u" rtsp://x \t"_s}};
    expectSaves(cameras);
    expectLoads(cameras);
}

TEST_F(Store, UnknownMembersAreLostWithTheNextSave) {
    putPrimary(R"({"cameras":[{"name":"n","url":"u","id":5}],"theme":"dark"})");
    const auto loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(bytesOf(recovery()).contains("theme"));
    expectSaves(*loaded);
    for (const QString &path : {primary(), recovery()}) {
        EXPECT_FALSE(bytesOf(path).contains("\"id\""));
        EXPECT_FALSE(bytesOf(path).contains("theme"));
    }
}

TEST_F(Store, EmptyListIsSavedLikeAnyOther) {
    expectSaves({});
    EXPECT_EQ(bytesOf(primary()), documentOf({}));
    EXPECT_EQ(
        log.lines().last(),
        line(LogLevel::info, u"Saved 0 cameras and refreshed the owner-only recovery copy."_s));
    expectLoadFails(CameraConfigurationError::noCameras);
}

TEST_F(Store, SaveReplacesLongerFilesWhole) {
    expectSaves(manyCameras(100));
    expectSaves(twoCameras());
    EXPECT_EQ(bytesOf(primary()), documentOf(twoCameras()));
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
}

TEST_F(Store, SaveMakesOpenFilesPrivate) {
    putPrimary("old");
    putRecovery("old");
    setMode(primary(), 0666);
    setMode(recovery(), 0755);
    expectSaves(twoCameras());
    EXPECT_EQ(modeOf(primary()), 0600);
    EXPECT_EQ(modeOf(recovery()), 0600);
}

class StoreUnderMask : public Store, public testing::WithParamInterface<mode_t> {};

TEST_P(StoreUnderMask, ModesAreExact) {
    const FileCreationMask mask(GetParam());
    const CameraConfigurationStore deep(folder.path(u"a/b/lumvik"_s));
    ASSERT_TRUE(deep.save(twoCameras()).has_value());
    for (const auto &path : {u"a"_s, u"a/b"_s, u"a/b/lumvik"_s})
        EXPECT_EQ(modeOf(folder.path(path)), 0700) << qPrintable(path);
    EXPECT_EQ(modeOf(folder.path(u"a/b/lumvik/cameras.json"_s)), 0600);
    EXPECT_EQ(modeOf(folder.path(u"a/b/lumvik/cameras.last-good.json"_s)), 0600);
    ASSERT_TRUE(store.exportCameras(twoCameras(), folder.path(u"out.json"_s)).has_value());
    EXPECT_EQ(modeOf(folder.path(u"out.json"_s)), 0600);
}

INSTANTIATE_TEST_SUITE_P(Masks, StoreUnderMask, testing::Values(0000, 0022, 0077, 0277, 0777));

TEST_F(Store, ExistingFolderKeepsItsMode) {
    makeStorage();
    setMode(storage, 0755);
    expectSaves(twoCameras());
    EXPECT_EQ(modeOf(storage), 0755);
    EXPECT_EQ(modeOf(primary()), 0600);
}

TEST_F(Store, FolderMayBeALink) {
    ASSERT_TRUE(QDir().mkpath(folder.path(u"elsewhere"_s)));
    ASSERT_EQ(::symlink("elsewhere", qPrintable(storage)), 0);
    expectSaves(twoCameras());
    expectLoads(twoCameras());
    EXPECT_TRUE(QFile::exists(folder.path(u"elsewhere/cameras.json"_s)));
}

TEST_F(Store, ListKeptElsewhereThroughALinkStaysThere) {
    makeStorage();
    ASSERT_TRUE(QDir().mkpath(folder.path(u"dotfiles"_s)));
    const QString kept = folder.path(u"dotfiles/lumvik.json"_s);
    putBytes(kept, documentOf(manyCameras(3)));
    ASSERT_EQ(::symlink("../dotfiles/lumvik.json", qPrintable(primary())), 0);
    expectLoads(manyCameras(3));
    expectSaves(twoCameras());
    EXPECT_TRUE(QFileInfo(primary()).isSymLink());
    EXPECT_EQ(bytesOf(kept), documentOf(twoCameras()));
    EXPECT_EQ(modeOf(kept), 0600);
    EXPECT_EQ(TestFolder::namesIn(folder.path(u"dotfiles"_s)), QStringList(u"lumvik.json"_s));
    expectLoads(twoCameras());
}

TEST_F(Store, LinkMadeBeforeItsFileIsWrittenThrough) {
    makeStorage();
    const QString kept = folder.path(u"kept.json"_s);
    ASSERT_EQ(::symlink(qPrintable(kept), qPrintable(primary())), 0);
    expectSaves(twoCameras());
    EXPECT_EQ(bytesOf(kept), documentOf(twoCameras()));
    EXPECT_TRUE(QFileInfo(primary()).isSymLink());
}

TEST_F(Store, ListLinkedToItsCopyLosesNothing) {
    expectSaves(manyCameras(3));
    ASSERT_TRUE(QFile::remove(recovery()));
    ASSERT_EQ(::symlink("cameras.json", qPrintable(recovery())), 0);
    expectLoads(manyCameras(3));
    expectSaves(twoCameras());
    expectLoads(twoCameras());
}

TEST_F(Store, ReadOnlyCopyDoesNotFailASave) {
    putRecovery(documentOf(manyCameras(3)));
    setMode(recovery(), 0444);
    expectSaves(twoCameras());
    EXPECT_EQ(log.lines(), QList{line(LogLevel::error, notRefreshed)});
    EXPECT_EQ(bytesOf(primary()), documentOf(twoCameras()));
    EXPECT_EQ(bytesOf(recovery()), documentOf(manyCameras(3)));
}

TEST_F(Store, FolderInTheCopysPlaceFailsNeitherSaveNorLoad) {
    ASSERT_TRUE(QDir().mkpath(recovery()));
    expectSaves(twoCameras());
    EXPECT_EQ(log.lines(), QList{line(LogLevel::error, notRefreshed)});
    log.clear();
    expectLoads(twoCameras());
    EXPECT_EQ(log.lines(), QList{line(LogLevel::info, u"Loaded 2 cameras."_s)});
    EXPECT_TRUE(QFileInfo(recovery()).isDir());
}

TEST_F(Store, ReadOnlyListIsNotReplacedAndTheCopyStaysToo) {
    expectSaves(twoCameras());
    log.clear();
    setMode(primary(), 0400);
    expectSaveFails(writeError(EACCES));
    EXPECT_EQ(bytesOf(primary()), documentOf(twoCameras()));
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
    EXPECT_EQ(log.lines(), QList<LoggedLine>());
    EXPECT_EQ(storedNames().size(), 2);
}

TEST_F(Store, ListThatCannotBeMadePrivateFailsTheSaveAndSparesTheCopy) {
    expectSaves(twoCameras());
    const NoPermissions files(primary());
    const auto saved = CameraConfigurationStore(storage, files).save(manyCameras(3));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(),
              StoreError(FileError{FileError::Operation::setPermissions, primary(), EPERM}));
    EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
}

TEST_F(Store, CopyThatCannotBeMadePrivateFailsNeitherSaveNorLoad) {
    const NoPermissions files(recovery());
    const CameraConfigurationStore hampered(storage, files);
    EXPECT_TRUE(hampered.save(twoCameras()).has_value());
    EXPECT_EQ(log.lines(), QList{line(LogLevel::error, notRefreshed)});
    EXPECT_TRUE(hampered.load().has_value());
}

TEST_F(Store, RecoveryCopyIsWhatTheSecondReadingFinds) {
    putPrimary(documentOf(twoCameras()));
    const QByteArray second = documentOf(manyCameras(3, u"New"_s));
    const ChangingFile files(second);
    EXPECT_EQ(CameraConfigurationStore(storage, files).load(), twoCameras());
    EXPECT_EQ(bytesOf(recovery()), second);
}

TEST_F(Store, SecondReadingThatFailsOrIsDamagedLeavesTheRecoveryCopyAndTheResultAlone) {
    putPrimary(documentOf(twoCameras()));
    const QByteArray old = documentOf(manyCameras(3, u"Old"_s));
    putRecovery(old);
    const ChangingFile failing(tl::unexpected(readError(EIO)));
    EXPECT_EQ(CameraConfigurationStore(storage, failing).load(), twoCameras());
    const ChangingFile damaged(QByteArray("{"));
    EXPECT_EQ(CameraConfigurationStore(storage, damaged).load(), twoCameras());
    EXPECT_EQ(bytesOf(recovery()), old);
}

// Full and read-only disks.

TEST_F(Store, FullDiskKeepsTheOldListAndLeavesNothingBehind) {
    makeStorage();
    onSmallDisk(storage, 64, [this] {
        expectSaves(twoCameras());
        const auto saved = store.save(manyCameras(10000));
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error(), StoreError(writeError(ENOSPC)));
        EXPECT_EQ(bytesOf(primary()), documentOf(twoCameras()));
        EXPECT_EQ(bytesOf(recovery()), documentOf(twoCameras()));
        EXPECT_EQ(storedNames().size(), 2);
        expectLoads(twoCameras());
        expectSaves(manyCameras(3)); // The room is free again.
    });
}

TEST_F(Store, DiskThatFillsUpBetweenTheFilesOnlyCostsTheCopy) {
    makeStorage();
    onSmallDisk(storage, 64, [this] {
        const CameraList half = manyCameras(350);
        ASSERT_GT(documentOf(half).size(), 33 * 1024);
        ASSERT_LT(documentOf(half).size(), 60 * 1024);
        expectSaves(half);
        EXPECT_EQ(log.lines(), QList{line(LogLevel::error, notRefreshed)});
        EXPECT_EQ(bytesOf(primary()), documentOf(half));
        EXPECT_EQ(storedNames(), QStringList(u"cameras.json"_s));
        log.clear();
        expectLoads(half);
        EXPECT_EQ(log.lines(), QList{line(LogLevel::info, u"Loaded 350 cameras."_s)});
        EXPECT_EQ(storedNames(), QStringList(u"cameras.json"_s));
    });
}

TEST_F(Store, ReadOnlyDiskLoadsAndRefusesASave) {
    makeStorage();
    onSmallDisk(storage, 64, [this] {
        expectSaves(twoCameras());
        makeDiskReadOnly(storage);
        expectLoads(twoCameras());
        expectSaveFails(writeError(EROFS));
        EXPECT_EQ(bytesOf(primary()), documentOf(twoCameras()));
    });
}

// Exporting.

TEST_F(Store, ExportWritesOneFileAndNothingElse) {
    const QString out = folder.path(u"lumvik-cameras.json"_s);
    ASSERT_TRUE(store.exportCameras(twoCameras(), out).has_value());
    EXPECT_EQ(bytesOf(out), documentOf(twoCameras()));
    EXPECT_EQ(modeOf(out), 0600);
    EXPECT_EQ(folder.names(), QStringList(u"lumvik-cameras.json"_s));
    EXPECT_EQ(log.lines(), QList<LoggedLine>());
}

TEST_F(Store, ExportOfNothingFailsAndMakesNoFile) {
    const auto exported = store.exportCameras({}, folder.path(u"out.json"_s));
    ASSERT_FALSE(exported.has_value());
    EXPECT_EQ(errorDescription(exported.error()), u"No cameras were found."_s);
    EXPECT_EQ(folder.names(), QStringList());
}

TEST_F(Store, ExportOfNothingLeavesAnExistingFileAlone) {
    const QString out = folder.path(u"out.json"_s);
    putBytes(out, "mine");
    EXPECT_FALSE(store.exportCameras({}, out).has_value());
    EXPECT_EQ(bytesOf(out), "mine");
}

TEST_F(Store, ExportReplacesAnOpenFileByAPrivateOne) {
    const QString out = folder.path(u"out.json"_s);
    putBytes(out, QByteArray(100000, 'x'));
    setMode(out, 0666);
    ASSERT_TRUE(store.exportCameras(twoCameras(), out).has_value());
    EXPECT_EQ(bytesOf(out), documentOf(twoCameras()));
    EXPECT_EQ(modeOf(out), 0600);
}

TEST_F(Store, ExportToAFileWithTheLongestNameWorks) {
    const QString out = folder.path(QString(255, u'n'));
    ASSERT_TRUE(store.exportCameras(twoCameras(), out).has_value());
    EXPECT_EQ(bytesOf(out), documentOf(twoCameras()));
}

TEST_F(Store, ExportIntoAMissingFolderFails) {
    const QString out = folder.path(u"missing/out.json"_s);
    const auto exported = store.exportCameras(twoCameras(), out);
    ASSERT_FALSE(exported.has_value());
    EXPECT_EQ(errorDescription(exported.error()),
              u"The file “out.json” could not be written: the folder does not exist."_s);
    EXPECT_EQ(folder.names(), QStringList());
}

TEST_F(Store, ExportOverAFolderOrADeviceFails) {
    ASSERT_TRUE(QDir().mkpath(folder.path(u"out"_s)));
    EXPECT_FALSE(store.exportCameras(twoCameras(), folder.path(u"out"_s)).has_value());
    ASSERT_EQ(::symlink("/dev/null", qPrintable(folder.path(u"null"_s))), 0);
    EXPECT_FALSE(store.exportCameras(twoCameras(), folder.path(u"null"_s)).has_value());
    struct stat status {};
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(Store, ExportWithoutPermissionsSaysSoAndKeepsTheFile) {
    const QString out = folder.path(u"out.json"_s);
    const NoPermissions files(out);
    const auto exported = CameraConfigurationStore(storage, files).exportCameras(twoCameras(), out);
    ASSERT_FALSE(exported.has_value());
    EXPECT_EQ(exported.error(),
              StoreError(FileError{FileError::Operation::setPermissions, out, EPERM}));
    EXPECT_EQ(bytesOf(out), documentOf(twoCameras()));
}

// The rest.

TEST_F(Store, NoTextShowsAnAddress) {
    onSmallDisk(folder.path(), 64, [this] {
        expectSaves(twoCameras());
        QStringList texts;
        for (const auto &result :
             {store.save(manyCameras(10000)),
              store.exportCameras(manyCameras(10000), folder.path(u"out.json"_s))}) {
            ASSERT_FALSE(result.has_value());
            texts.append(errorDescription(result.error()));
        }
        putPrimary(documentOf(twoCameras()).replace("\"Yard\"", "7"));
        expectLoads(twoCameras());
        putRecovery("rtsp://user:secret@camera.example/");
        texts.append(errorDescription(store.load().error()));
        for (const LoggedLine &logged : log.lines())
            texts.append(logged.text);
        ASSERT_GE(texts.size(), 6);
        for (const QString &text : std::as_const(texts)) {
            for (const auto &secret : {u"secret"_s, u"rtsp"_s, u"example"_s, u"user:"_s})
                EXPECT_FALSE(text.contains(secret)) << qPrintable(text);
        }
    });
}

TEST_F(Store, TenThousandCamerasAreSavedAndLoadedInNoTime) {
    const CameraList cameras = manyCameras(10000);
    QElapsedTimer timer;
    timer.start();
    expectSaves(cameras);
    const qint64 saving = timer.restart();
    expectLoads(cameras);
    const qint64 loading = timer.elapsed();
    RecordProperty("saving_ms", static_cast<int>(saving));
    RecordProperty("loading_ms", static_cast<int>(loading));
    EXPECT_LT(saving + loading, 10000); // Only a fault of another order is one.
}

TEST(SharedStore, IsAlwaysTheSame) {
    EXPECT_EQ(&CameraConfigurationStore::shared(), &CameraConfigurationStore::shared());
}

TEST(StorageFolder, IsTheOverrideWhenThereIsOne) {
    EXPECT_EQ(CameraConfigurationStore(u"/some/where"_s).appSupportDirectory(), u"/some/where"_s);
}

/// Sets environment variables for one test; an empty value removes the variable.
class Environment {
  public:
    Environment(const QByteArray &home, const QByteArray &dataHome)
        : m_home(qgetenv("HOME"))
        , m_dataHome(qgetenv("XDG_DATA_HOME")) {
        put("HOME", home);
        put("XDG_DATA_HOME", dataHome);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;
    ~Environment() {
        put("HOME", m_home);
        put("XDG_DATA_HOME", m_dataHome);
    }

  private:
    static void put(const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray m_home;
    QByteArray m_dataHome;
};

QString defaultFolder() {
    return CameraConfigurationStore::shared().appSupportDirectory();
}

TEST(StorageFolder, IsInTheUsersDataFolder) {
    const Environment environment("/home/me", "/data/me");
    EXPECT_EQ(defaultFolder(), u"/data/me/lumvik"_s);
}

TEST(StorageFolder, IsBelowTheHomeByDefault) {
    const Environment environment("/home/me", "");
    EXPECT_EQ(defaultFolder(), u"/home/me/.local/share/lumvik"_s);
}

TEST(StorageFolder, RelativeDataFolderIsIgnored) {
    const Environment environment("/home/me", "data");
    EXPECT_EQ(defaultFolder(), u"/home/me/.local/share/lumvik"_s);
}

TEST(StorageFolder, HomeIsLookedUpWhereTheEnvironmentHasNone) {
    const passwd *entry = ::getpwuid(::geteuid());
    if (!entry)
        GTEST_SKIP() << "this user is in no user database";
    const Environment environment("", "");
    EXPECT_EQ(defaultFolder(),
              QDir::cleanPath(QFile::decodeName(entry->pw_dir) + u"/.local/share/lumvik"_s));
}

TEST(StorageFolder, WithoutAnyHomeTheProgramEnds) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can become somebody without a home";
    const Environment environment("", "");
    EXPECT_DEATH(
        {
            constexpr uid_t nobodyAtAll = 2000000000;
            if (::setuid(nobodyAtAll) == 0)
                static_cast<void>(defaultFolder());
            std::_Exit(0);
        },
        "There is no home folder");
}

TEST(StorageFolder, FindingItMakesNothing) {
    const TestFolder folder;
    const Environment environment(folder.path().toUtf8(), "");
    static_cast<void>(defaultFolder());
    EXPECT_EQ(folder.names(), QStringList());
    ASSERT_TRUE(CameraConfigurationStore::shared().load().has_value());
    EXPECT_EQ(folder.names(), QStringList());
    ASSERT_TRUE(CameraConfigurationStore::shared().save(twoCameras()).has_value());
    EXPECT_EQ(modeOf(folder.path(u".local/share/lumvik"_s)), 0700);
    EXPECT_EQ(modeOf(folder.path(u".local/share/lumvik/cameras.json"_s)), 0600);
}

} // namespace
} // namespace lumvik
