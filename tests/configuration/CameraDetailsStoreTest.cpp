#include "configuration/CameraDetailsStore.h"

#include "TestFolder.h"
#include "fakes/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace lumvik {
namespace {

using namespace test;

const QString unreadable =
    u"The details of the cameras cannot be read; they will be learned again."_s;
const QString notStored = u"The details of the cameras could not be stored."_s;

/// A disk on which nothing can be written.
class FullDisk : public FileManager {
  public:
    tl::expected<void, FileError> writeAtomically(const QByteArray &,
                                                  const QString &path) const override {
        return tl::unexpected(FileError{FileError::Operation::write, path, ENOSPC});
    }
};

class CameraDetailsStoreTest : public testing::Test {
  protected:
    [[nodiscard]] QString storage() const { return folder.path(u"lumvik"_s); }
    [[nodiscard]] QString file() const { return folder.path(u"lumvik/cameras.details.json"_s); }
    void put(const QByteArray &bytes) const {
        ASSERT_TRUE(QDir().mkpath(storage()));
        putBytes(file(), bytes);
    }
    void expectStores(int camera, int threads) const {
        EXPECT_TRUE(store.store(cameras.at(camera).url, {.decodingThreads = threads}, cameras));
    }
    [[nodiscard]] int threads(int camera) const {
        return store.details(cameras.at(camera).url).decodingThreads;
    }

    const TestFolder folder;
    const CapturedLog log;
    const CameraList cameras = twoCameras();
    const CameraDetailsStore store{storage()};
};

TEST_F(CameraDetailsStoreTest, MissingFileMeansDefaultsAndIsNotReported) {
    EXPECT_EQ(store.details(cameras.at(0).url), CameraDetails());
    EXPECT_EQ(threads(0), 1);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(CameraDetailsStoreTest, DetailsBelongToOneCameraAndSurviveTheStore) {
    expectStores(0, 2);
    EXPECT_EQ(threads(0), 2);
    EXPECT_EQ(threads(1), 1);
    expectStores(1, 3);
    EXPECT_EQ(CameraDetailsStore(storage()).details(cameras.at(0).url).decodingThreads, 2);
    EXPECT_EQ(CameraDetailsStore(storage()).details(cameras.at(1).url).decodingThreads, 3);
}

TEST_F(CameraDetailsStoreTest, DefaultsAreNotWritten) {
    expectStores(0, 2);
    expectStores(0, 1);
    EXPECT_FALSE(bytesOf(file()).contains("rtsp"));
}

TEST_F(CameraDetailsStoreTest, OnlyTheOwnerCanReadTheFile) {
    const FileCreationMask mask(0);
    expectStores(0, 2);
    EXPECT_EQ(modeOf(file()), 0600);
    EXPECT_EQ(modeOf(storage()), 0700);
    EXPECT_EQ(TestFolder::namesIn(storage()), QStringList(u"cameras.details.json"_s));
    setMode(file(), 0644);
    expectStores(0, 3);
    EXPECT_EQ(modeOf(file()), 0600);
}

TEST_F(CameraDetailsStoreTest, CameraThatIsNoLongerInTheListIsDroppedByTheNextChange) {
    expectStores(0, 2);
    EXPECT_TRUE(store.store(cameras.at(1).url, {.decodingThreads = 2}, cameras.mid(1)));
    EXPECT_EQ(threads(0), 1);
    EXPECT_EQ(threads(1), 2);
    EXPECT_FALSE(bytesOf(file()).contains("secret"));
}

TEST_F(CameraDetailsStoreTest, CameraOutsideTheListIsNotStored) {
    EXPECT_TRUE(store.store(u"rtsp://stranger.example/"_s, {.decodingThreads = 2}, cameras));
    EXPECT_FALSE(bytesOf(file()).contains("stranger"));
}

TEST_F(CameraDetailsStoreTest, UnknownKeysOfACameraAreKept) {
    put(R"({"cameras":{"rtsp://camera.example/yard":{"pinned":"abc"}}})");
    expectStores(1, 2);
    EXPECT_TRUE(bytesOf(file()).contains("abc"));
    EXPECT_EQ(threads(1), 2);
}

TEST_F(CameraDetailsStoreTest, UnusableFilesCountAsEmptyAndAreReportedOnce) {
    for (const char *bytes : {"", "{", "[]", "7", R"({"cameras":[]})", R"({"Cameras":{}})",
                              R"({"cameras":{"rtsp://user:secret@camera.example/front":)"}) {
        put(bytes);
        const CapturedLog inner;
        const CameraDetailsStore fresh(storage());
        EXPECT_EQ(fresh.details(cameras.at(0).url), CameraDetails()) << bytes;
        EXPECT_EQ(fresh.details(cameras.at(1).url), CameraDetails()) << bytes;
        EXPECT_EQ(inner.texts(u"configuration"_s), QStringList(unreadable)) << bytes;
        EXPECT_TRUE(fresh.store(cameras.at(0).url, {.decodingThreads = 2}, cameras)) << bytes;
        EXPECT_EQ(fresh.details(cameras.at(0).url).decodingThreads, 2) << bytes;
    }
}

TEST_F(CameraDetailsStoreTest, ImpossibleNumbersOfThreadsMeanTheDefault) {
    for (const char *value : {"0", "-1", "17", "1e99", "2.5", "\"2\"", "null", "[2]", "{}"}) {
        put(QByteArray(R"({"cameras":{"rtsp://camera.example/yard":{"decodingThreads":)") + value +
            "}}}");
        EXPECT_EQ(threads(1), 1) << value;
    }
    put(R"({"cameras":{"rtsp://camera.example/yard":{"decodingThreads":16}}})");
    EXPECT_EQ(threads(1), 16);
    put(R"({"cameras":{"rtsp://camera.example/yard":16}})");
    EXPECT_EQ(threads(1), 1);
}

TEST_F(CameraDetailsStoreTest, AreaIsStoredBesideTheOtherDetails) {
    const CameraArea area{
        .x = 300, .y = 450, .width = 600, .height = 300, .sourceWidth = 1920, .sourceHeight = 1080};
    const QString &url = cameras.at(0).url;
    EXPECT_TRUE(store.store(url, {.decodingThreads = 2, .area = area}, cameras));
    EXPECT_EQ(store.details(url), (CameraDetails{.decodingThreads = 2, .area = area}));
    EXPECT_TRUE(store.store(url, {.decodingThreads = 2}, cameras));
    EXPECT_FALSE(bytesOf(file()).contains("area"));
}

TEST_F(CameraDetailsStoreTest, ImpossibleAreasAreIgnored) {
    const auto isRead = [this](const QByteArray &value) {
        put(R"({"cameras":{"rtsp://camera.example/yard":{"area":)" + value + "}}}");
        return store.details(cameras.at(1).url).area.has_value();
    };
    const auto area = [](const char *x, const char *y, const char *width, const char *height) {
        return QByteArray(R"({"sourceWidth":100,"sourceHeight":50,"x":)") + x + R"(,"y":)" + y +
               R"(,"width":)" + width + R"(,"height":)" + height + "}";
    };
    EXPECT_TRUE(isRead(area("0", "0", "100", "50")));
    EXPECT_TRUE(isRead(area("98", "48", "2", "2")));
    for (const QByteArray &value :
         {area("-1", "0", "10", "10"), area("0", "-1", "10", "10"), area("0", "0", "1", "10"),
          area("0", "0", "10", "1"), area("91", "0", "10", "10"), area("0", "41", "10", "10"),
          area("2147483647", "0", "2147483647", "10"), area("0.5", "0", "10", "10"),
          area("\"0\"", "0", "10", "10"), QByteArray("{}"), QByteArray("[]"), QByteArray("7")})
        EXPECT_FALSE(isRead(value)) << value.toStdString();
}

TEST_F(CameraDetailsStoreTest, FileThatIsTooLargeIsNotRead) {
    put(R"({"cameras":{"rtsp://camera.example/yard":{"decodingThreads":2}}})" +
        QByteArray(CameraDetailsStore::largestDocument, ' '));
    EXPECT_EQ(threads(1), 1);
    EXPECT_EQ(log.texts(u"configuration"_s), QStringList(unreadable));
}

TEST_F(CameraDetailsStoreTest, FailedWriteIsLoggedWithoutAnAddressAndKeepsTheFile) {
    expectStores(0, 2);
    const FullDisk disk;
    const CameraDetailsStore full(storage(), disk);
    const auto stored = full.store(cameras.at(0).url, {.decodingThreads = 3}, cameras);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), (FileError{FileError::Operation::write, file(), ENOSPC}));
    EXPECT_EQ(log.texts(u"configuration"_s), QStringList(notStored));
    EXPECT_EQ(threads(0), 2);
}

TEST_F(CameraDetailsStoreTest, FolderInPlaceOfTheFileIsReportedAndKept) {
    ASSERT_TRUE(QDir().mkpath(file()));
    EXPECT_EQ(threads(0), 1);
    EXPECT_FALSE(store.store(cameras.at(0).url, {.decodingThreads = 2}, cameras));
    EXPECT_EQ(log.texts(u"configuration"_s), (QStringList{unreadable, notStored}));
}

} // namespace
} // namespace lumvik
