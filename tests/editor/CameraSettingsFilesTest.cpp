// Tests of importing and exporting in the editor.

#include "CameraSettingsFixture.h"
#include "configuration/ChildCase.h"

#include <QElapsedTimer>
#include <QLocalServer>

namespace lumvik {
namespace {

using namespace test;

// ---- Importing ----

TEST_F(CameraSettings, ImportReplacesTheDraftAndSavesNothing) {
    open({u"a"_s, u"b"_s}, 1);
    // An import neither trims nor validates the cameras.
    const CameraList imported{{u" x "_s, u"nonsense"_s}, {u""_s, u""_s}};
    panels.chosen = folder.path(u"list.json"_s);
    putBytes(*panels.chosen, CameraConfiguration{imported}.encoded());
    press(window().importButton);
    expectNothingChanged(imported);
    EXPECT_EQ(table().selectedRow(), 0);
    EXPECT_TRUE(window().removeButton->isEnabled());
    EXPECT_TRUE(alerts.shown().isEmpty());
    ASSERT_EQ(panels.opened.size(), 1);
    EXPECT_EQ(panels.opened.first().title, u"Import Camera List"_s);
    EXPECT_EQ(panels.opened.first().prompt, u"Import"_s);
}

TEST_F(CameraSettings, ImportOfOneCameraDisablesTheRemoveButton) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"list.json"_s);
    putBytes(*panels.chosen, CameraConfiguration{camerasNamed({u"x"_s})}.encoded());
    press(window().importButton);
    EXPECT_EQ(names(), QStringList(u"x"_s));
    EXPECT_FALSE(window().removeButton->isEnabled());
}

TEST_F(CameraSettings, CancelledImportEndsTheEditAndKeepsTheTypedText) {
    open({u"a"_s, u"b"_s});
    doubleClick(1, nameColumn);
    type(u"Yard"_s);
    press(window().importButton);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"Yard"_s}));
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(panels.opened.size(), 1);
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(CameraSettings, ImportOfFiveThousandCamerasSelectsTheFirstOne) {
    open(manyCameras(60), 59);
    const CameraList imported = manyCameras(5000, u"Imported"_s);
    panels.chosen = folder.path(u"list.json"_s);
    putBytes(*panels.chosen, CameraConfiguration{imported}.encoded());
    QElapsedTimer timer;
    timer.start();
    press(window().importButton);
    table().viewport()->repaint();
    // The limit in milliseconds is so generous that only quadratic run time exceeds it.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(draft(), imported);
    EXPECT_EQ(table().selectedRow(), 0);
    EXPECT_EQ(table().verticalScrollBar()->value(), 0);
    press(window().addButton);
    expectEdited(5000, nameColumn);
}

struct BadImport {
    const char *what;
    QByteArray bytes;
};

void PrintTo(const BadImport &row, std::ostream *out) {
    *out << row.what;
}

class BadImports : public CameraSettings, public testing::WithParamInterface<BadImport> {};

TEST_P(BadImports, AreRefusedAndTheDraftIsKept) {
    open({u"a"_s, u"b"_s}, 1);
    panels.chosen = folder.path(u"list.json"_s);
    putBytes(*panels.chosen, GetParam().bytes);
    press(window().importButton);
    expectAlert(u"Could not import cameras"_s,
                u"The selected file does not contain a supported camera list."_s);
    expectNothingChanged(camerasNamed({u"a"_s, u"b"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    , BadImports,
    testing::Values(BadImport{"EmptyFile", ""}, BadImport{"EmptyList", R"({"cameras": []})"},
                    BadImport{"Binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12)},
                    BadImport{"Text", "rtsp://user:s3cret@a.example/"},
                    BadImport{"CutShort", R"({"cameras": [{"name": "a", "url": )"},
                    BadImport{"ArrayAtTheTop", R"([{"name": "a", "url": "rtsp://a/"}])"},
                    BadImport{"NoList", R"({"version": 1})"},
                    BadImport{"ListOfTexts", R"({"cameras": ["rtsp://user:s3cret@a.example/"]})"},
                    BadImport{"NumberForName", R"({"cameras": [{"name": 7, "url": "rtsp://a/"}]})"},
                    BadImport{"NoAddress", R"({"cameras": [{"name": "a"}]})"},
                    BadImport{"DeepNesting", QByteArray(100'000, '[')},
                    BadImport{"NullForAddress", R"({"cameras": [{"name": "a", "url": null}]})"}),
    [](const auto &row) { return std::string(row.param.what); });

class UnreadableImports : public CameraSettings {
  protected:
    void SetUp() override {
        CameraSettings::SetUp();
        open({u"a"_s, u"b"_s});
        panels.chosen = folder.path(u"list.json"_s);
    }
    /// Imports the chosen file. Expects an alert with `reason` and an unchanged draft.
    void expectRefusal(const QString &reason) {
        alerts.clear();
        press(window().importButton);
        expectAlert(u"Could not import cameras"_s,
                    u"The file “list.json” could not be read: "_s + reason);
        expectNothingChanged(camerasNamed({u"a"_s, u"b"_s}));
    }
};

TEST_F(UnreadableImports, MissingFileIsReported) {
    expectRefusal(u"it does not exist."_s);
}

TEST_F(UnreadableImports, FolderInPlaceOfTheFileIsReported) {
    ASSERT_TRUE(QDir().mkpath(*panels.chosen));
    expectRefusal(u"a folder is in its place."_s);
}

TEST_F(UnreadableImports, SocketInPlaceOfTheFileIsReported) {
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(*panels.chosen));
    expectRefusal(u"what is in its place is not a file."_s);
}

TEST_F(UnreadableImports, TooLargeFileIsReported) {
    QFile big(*panels.chosen);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    for (const qint64 size : {CameraConfigurationStore::largestDocument + 1, qint64{1} << 30}) {
        ASSERT_TRUE(big.resize(size)); // A sparse file occupies no space.
        expectRefusal(u"the file is too large."_s);
    }
}

TEST_F(CameraSettings, ImportOfTheLargestAllowedDocumentSucceeds) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"big.json"_s);
    QByteArray document = CameraConfiguration{camerasNamed({u"x"_s})}.encoded();
    document.append(CameraConfigurationStore::largestDocument - document.size(), ' ');
    putBytes(*panels.chosen, document);
    press(window().importButton);
    EXPECT_EQ(names(), QStringList(u"x"_s));
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(CameraSettings, ImportEndsAnEditInProgress) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"list.json"_s);
    putBytes(*panels.chosen, CameraConfiguration{camerasNamed({u"x"_s})}.encoded());
    doubleClick(1, CameraListModel::name);
    type(u"half"_s);
    press(window().importButton);
    EXPECT_EQ(names(), QStringList(u"x"_s));
    EXPECT_EQ(field(), nullptr);
}

// ---- Exporting ----

TEST_F(CameraSettings, ExportWritesTheTrimmedListAndKeepsTheDraft) {
    const CameraList cameras{{u" Yard "_s, u" RTSP://yard/A\n"_s}, cameraNamed(u"b"_s)};
    open(cameras);
    panels.chosen = folder.path(u"out.json"_s);
    press(window().exportButton);
    const auto written = CameraConfiguration::decoded(bytesOf(*panels.chosen));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->cameras, (CameraList{{u"Yard"_s, u"RTSP://yard/A"_s}, cameraNamed(u"b"_s)}));
    EXPECT_EQ(modeOf(*panels.chosen), 0600);
    expectNothingChanged(cameras);
    EXPECT_TRUE(alerts.shown().isEmpty());
    ASSERT_EQ(panels.saved.size(), 1);
    EXPECT_EQ(panels.saved.first().title, u"Export Camera List"_s);
    EXPECT_EQ(panels.saved.first().prompt, u"Export"_s);
    EXPECT_EQ(panels.saved.first().suggestedName, u"lumvik-cameras.json"_s);
}

TEST_F(CameraSettings, ExportIncludesTheTextBeingTyped) {
    open({u"a"_s});
    panels.chosen = folder.path(u"out.json"_s);
    doubleClick(0, nameColumn);
    type(u"Yard"_s);
    press(window().exportButton);
    const auto written = CameraConfiguration::decoded(bytesOf(*panels.chosen));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->cameras.first().name, u"Yard"_s);
}

TEST_F(CameraSettings, CancelledExportWritesNothing) {
    open({u"a"_s});
    press(window().exportButton);
    EXPECT_EQ(panels.saved.size(), 1);
    EXPECT_EQ(folder.names(), QStringList());
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(CameraSettings, ExportOfAnInvalidListDoesNotOpenTheFilePanel) {
    const CameraList cameras{cameraNamed(u"a"_s), {u"  "_s, u"rtsp://b/"_s}};
    open(cameras);
    press(window().exportButton);
    expectAlert(u"Camera name required"_s, u"Enter a name for camera 2."_s);
    expectEdited(1, nameColumn);
    EXPECT_TRUE(panels.saved.isEmpty());
    expectNothingChanged(cameras);
}

TEST_F(CameraSettings, ExportOfAnEmptyListIsRefused) {
    open(CameraList(), -1);
    press(window().exportButton);
    expectAlert(u"Add a camera"_s, u"Lumvik needs at least one camera."_s);
    EXPECT_TRUE(panels.saved.isEmpty());
    expectNothingChanged({});
}

TEST_F(CameraSettings, ExportIntoAReadOnlyFolderShowsAnAlert) {
    open({u"a"_s});
    const QString readOnly = folder.path(u"read-only"_s);
    ASSERT_TRUE(QDir().mkpath(readOnly));
    asOrdinaryUser(folder.path(), [this, readOnly] {
        setMode(readOnly, 0500);
        panels.chosen = readOnly + u"/out.json"_s;
        editor->exportCameras();
        expectAlert(u"Could not export cameras"_s,
                    u"The file “out.json” could not be written: you do not have permission."_s);
        expectNothingChanged(camerasNamed({u"a"_s}));
        EXPECT_EQ(TestFolder::namesIn(readOnly), QStringList());
        setMode(readOnly, 0700);
    });
}

TEST_F(CameraSettings, ExportToAFullDiskShowsAnAlertAndKeepsTheOldFile) {
    CameraList many;
    for (int n = 0; n < 2000; ++n)
        many.append(cameraNamed(QString::number(n)));
    open(many);
    const QString disk = folder.path(u"disk"_s);
    ASSERT_TRUE(QDir().mkpath(disk));
    onSmallDisk(disk, 64, [this, disk, many] {
        panels.chosen = disk + u"/out.json"_s;
        const QByteArray old = CameraConfiguration{camerasNamed({u"old"_s})}.encoded();
        putBytes(*panels.chosen, old);
        editor->exportCameras();
        expectAlert(u"Could not export cameras"_s,
                    u"The file “out.json” could not be written: the disk is full."_s);
        EXPECT_EQ(bytesOf(*panels.chosen), old);
        EXPECT_EQ(TestFolder::namesIn(disk), QStringList(u"out.json"_s));
        expectNothingChanged(many);
    });
}

TEST_F(CameraSettings, ExportIntoAMissingFolderShowsAnAlert) {
    open({u"a"_s});
    panels.chosen = folder.path(u"missing/out.json"_s);
    press(window().exportButton);
    expectAlert(u"Could not export cameras"_s,
                u"The file “out.json” could not be written: the folder does not exist."_s);
    expectNothingChanged(camerasNamed({u"a"_s}));
}

} // namespace
} // namespace lumvik
