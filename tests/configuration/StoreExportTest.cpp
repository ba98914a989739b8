// Tests of exporting the camera list, and of all operations of the store together.

#include "StoreFixture.h"

#include <QElapsedTimer>

#include <unistd.h>

#include <cerrno>

namespace lumvik {
namespace {

using namespace test;

TEST_F(Store, ExportWritesOnlyTheExportedFile) {
    const QString out = folder.path(u"lumvik-cameras.json"_s);
    ASSERT_TRUE(store.exportCameras(twoCameras(), out).has_value());
    EXPECT_EQ(bytesOf(out), documentOf(twoCameras()));
    EXPECT_EQ(modeOf(out), 0600);
    EXPECT_EQ(folder.names(), QStringList(u"lumvik-cameras.json"_s));
    EXPECT_EQ(log.lines(), QList<LoggedLine>());
}

TEST_F(Store, ExportOfAnEmptyListFailsAndCreatesNoFile) {
    const auto exported = store.exportCameras({}, folder.path(u"out.json"_s));
    ASSERT_FALSE(exported.has_value());
    EXPECT_EQ(errorDescription(exported.error()), u"No cameras were found."_s);
    EXPECT_EQ(folder.names(), QStringList());
}

TEST_F(Store, ExportOfAnEmptyListLeavesAnExistingFileAlone) {
    const QString out = folder.path(u"out.json"_s);
    putBytes(out, "mine");
    EXPECT_FALSE(store.exportCameras({}, out).has_value());
    EXPECT_EQ(bytesOf(out), "mine");
}

TEST_F(Store, ExportReplacesAPublicFileWithAPrivateFile) {
    const QString out = folder.path(u"out.json"_s);
    putBytes(out, QByteArray(100000, 'x'));
    setMode(out, 0666);
    ASSERT_TRUE(store.exportCameras(twoCameras(), out).has_value());
    EXPECT_EQ(bytesOf(out), documentOf(twoCameras()));
    EXPECT_EQ(modeOf(out), 0600);
}

TEST_F(Store, ExportToAFileWithTheLongestPossibleNameSucceeds) {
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

TEST_F(Store, ExportedFileThatCannotBeMadePrivateIsKeptAndAnErrorIsReturned) {
    const QString out = folder.path(u"out.json"_s);
    const NoPermissions files(out);
    const auto exported = CameraConfigurationStore(storage, files).exportCameras(twoCameras(), out);
    ASSERT_FALSE(exported.has_value());
    EXPECT_EQ(exported.error(),
              StoreError(FileError{FileError::Operation::setPermissions, out, EPERM}));
    EXPECT_EQ(bytesOf(out), documentOf(twoCameras()));
}

// ---- The store as a whole ----

TEST_F(Store, ErrorsAndLogLinesContainNoAddress) {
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

TEST_F(Store, TenThousandCamerasAreSavedAndLoadedQuickly) {
    const CameraList cameras = manyCameras(10000);
    QElapsedTimer timer;
    timer.start();
    expectSaves(cameras);
    const qint64 saving = timer.restart();
    expectLoads(cameras);
    const qint64 loading = timer.elapsed();
    RecordProperty("saving_ms", static_cast<int>(saving));
    RecordProperty("loading_ms", static_cast<int>(loading));
    // The limit in milliseconds is so generous that only quadratic run time exceeds it.
    EXPECT_LT(saving + loading, 10000);
}

} // namespace
} // namespace lumvik
