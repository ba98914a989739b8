// Tests of the editor window with whole camera lists: import and export, saving, and invalid
// entries.

#include "system/harness/ColourBars.h"
#include "system/harness/EditorFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace lumvik::test {
namespace {

using namespace std::chrono_literals;

// The number of Tab presses that lead from the table to each button.
constexpr int removeButton = 3;
constexpr int importButton = 6;
constexpr int exportButton = 7;
constexpr int saveButton = 9;

class EditorListTest : public EditorFixture {
  protected:
    void openEditorOn(const QList<ListedCamera> &listed) {
        home.writeCameras(listed);
        startViewer();
        ASSERT_TRUE(eventually(20s, [this] { return viewer->hasFocus(); }));
        openEditor();
    }
    /// Presses a button of the editor with the keyboard, starting from the table.
    void pressButton(int button) {
        press(QStringLiteral("Tab"), button);
        keyboard.press(QStringLiteral("space"));
    }
    /// Enters a path in a file panel, and waits until the editor has the keyboard focus again.
    void chooseFile(const QString &title, const QString &path) {
        ASSERT_TRUE(dialogAppears(title));
        keyboard.press(QStringLiteral("ctrl+a"));
        type(path);
        keyboard.press(QStringLiteral("Return"));
        ASSERT_TRUE(eventually(20s, [this] { return editorHasFocus(); }))
            << "the panel does not close";
        // Qt processes the focus change slightly later than the X server.
        ASSERT_TRUE(eventually(20s, [this] { return aButtonHasTheFocus(); }));
    }
    /// Whether one of the buttons on the left is drawn with the blue edge that marks the keyboard
    /// focus.
    [[nodiscard]] bool aButtonHasTheFocus() const {
        const QRect window = desktop.x().geometry(editor).value_or(QRect());
        const QImage row = screen.area(QRect(window.left(), window.bottom() - 59, 720, 1));
        for (int x = 0; x < row.width(); ++x) {
            const QColor pixel = row.pixelColor(x, 0);
            if (pixel.blue() - pixel.red() > 60)
                return true;
        }
        return false;
    }
    /// Whether a field of the selected row shows an insertion point or selected text.
    [[nodiscard]] bool aFieldHasTheFocus() const {
        const auto row = accentColouredRow();
        if (!row)
            return false;
        // The name field and the address field, as ranges of x coordinates within the row.
        for (const auto &[from, to] : {std::pair(50, 210), std::pair(252, 790)}) {
            const QImage line = screen.area(QRect(row->x() + from, row->y() + 21, to - from, 1));
            for (int x = 0; x < line.width(); ++x) {
                if (colourDistance(line.pixelColor(x, 0), accentColour) <= 2)
                    return true;
            }
        }
        return false;
    }
    /// Moves the keyboard focus from a button back to the table.
    void backToTable(int button) { press(QStringLiteral("shift+Tab"), button); }

    QTemporaryDir folder;
};

TEST_F(EditorListTest, ExportedListIsRestoredByImport) {
    const QList<ListedCamera> listed{
        {QStringLiteral("Tür"), QStringLiteral("rtsp://u:p%40ss@127.0.0.1:9/door")},
        {QStringLiteral("Cot"), QStringLiteral("rtsp://[::1]:9/cot?profile=1")},
        {QStringLiteral("Workshop"), QStringLiteral("rtsp://127.0.0.1:9/")}};
    ASSERT_NO_FATAL_FAILURE(openEditorOn(listed));
    const QStringList names = storedNames();
    const QStringList addresses = storedAddresses();
    const QString path = folder.filePath(QStringLiteral("mine.json"));

    pressButton(exportButton);
    ASSERT_NO_FATAL_FAILURE(chooseFile(QStringLiteral("Export Camera List"), path));
    ASSERT_TRUE(eventually(20s, [&] { return QFile::exists(path); })) << "nothing is exported";
    EXPECT_EQ(QFile::permissions(path) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    backToTable(exportButton);
    keyboard.press(QStringLiteral("Delete"));
    // Only one row is left after the removal, so the editor disables "Remove" and gives the
    // keyboard focus to the table.
    pressButton(removeButton);
    keyboard.press(QStringLiteral("Return"));
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedNames(), QStringList(names.last()));

    ASSERT_NO_FATAL_FAILURE(openEditor());
    pressButton(importButton - 1); // Tab skips "Remove", which is disabled
    ASSERT_NO_FATAL_FAILURE(chooseFile(QStringLiteral("Import Camera List"), path));
    // Return saves the list although another button has the keyboard focus.
    keyboard.press(QStringLiteral("Return"));
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedNames(), names);
    EXPECT_EQ(storedAddresses(), addresses);
}

TEST_F(EditorListTest, InvalidAddressIsOpenedForEditingAfterTheAlert) {
    ASSERT_NO_FATAL_FAILURE(
        openEditorOn({{QStringLiteral("One"), QStringLiteral("rtsp://127.0.0.1:9/")},
                      {QStringLiteral("Two"), QStringLiteral("http://127.0.0.1:9/")},
                      {QStringLiteral("Three"), QStringLiteral("rtsp://127.0.0.1:9/")}}));
    keyboard.press(QStringLiteral("Return"));
    ASSERT_TRUE(dialogAppears());
    keyboard.press(QStringLiteral("Return"));
    ASSERT_TRUE(eventually(20s, [this] { return editorHasFocus(); }));
    ASSERT_TRUE(eventually(20s, [this] { return aFieldHasTheFocus(); }));
    // The whole text of the field is selected, so typing replaces it.
    type(QStringLiteral("rtsp://127.0.0.1:9/two"));
    press(QStringLiteral("Return"), 2);
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedAddresses().at(1), QStringLiteral("rtsp://127.0.0.1:9/two"));
    EXPECT_EQ(storedNames().at(1), QStringLiteral("Two"));
}

TEST_F(EditorListTest, SavingWhileACameraPlaysReloadsIt) {
    ASSERT_TRUE(startListedCamera());
    startViewerAndWaitForPicture();
    ASSERT_NO_FATAL_FAILURE(openEditor());
    const qsizetype mark = viewer->logMark();
    keyboard.press(QStringLiteral("F2"));
    type(QStringLiteral("Renamed"));
    press(QStringLiteral("Return"), 2);
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedNames(), QStringList(QStringLiteral("Renamed")));
    EXPECT_TRUE(viewer->waitForLog(
        QStringLiteral("default"), QStringLiteral("playback"),
        QStringLiteral("Loading camera index 0 for selection generation 1\\."), 20s, mark));
    EXPECT_TRUE(viewer->waitForLiveVideo(mark));
    EXPECT_TRUE(pictureFillsTheWindow());
}

TEST_F(EditorListTest, SavingDuringBackOffLoadsTheNewAddressAtOnce) {
    CameraProcess *camera = startCamera();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->command("refuse").startsWith(QLatin1String("ok")));
    const QString wrong = QStringLiteral("rtsp://127.0.0.1:%1/").arg(camera->port());
    home.writeCameras({{QStringLiteral("Yard"), wrong}});
    startViewer();
    // The fourth recovery attempt is delayed by several seconds, so only saving can load the camera
    // at once.
    ASSERT_TRUE(viewer->waitForLog(QStringLiteral("default"), QStringLiteral("playback"),
                                   QStringLiteral("Scheduling recovery 4 in .*"), 60s));
    camera->command("accept");
    ASSERT_NO_FATAL_FAILURE(openEditor());
    press(QStringLiteral("Right"), 1);
    keyboard.press(QStringLiteral("F2"));
    type(camera->url());
    const qsizetype mark = viewer->logMark();
    press(QStringLiteral("Return"), 2);
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_TRUE(viewer->waitForLiveVideo(mark));
    EXPECT_TRUE(pictureFillsTheWindow());
    EXPECT_EQ(storedAddresses(), QStringList(camera->url()));
}

TEST_F(EditorListTest, ListCanBeReorderedAndSavedByKeyboardAlone) {
    ASSERT_NO_FATAL_FAILURE(
        openEditorOn({{QStringLiteral("One"), QStringLiteral("rtsp://127.0.0.1:9/1")},
                      {QStringLiteral("Two"), QStringLiteral("rtsp://127.0.0.1:9/2")},
                      {QStringLiteral("Three"), QStringLiteral("rtsp://127.0.0.1:9/3")}}));
    press(QStringLiteral("alt+Down"), 2);
    pressButton(saveButton);
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedNames(),
              (QStringList{QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("One")}));
}

TEST_F(EditorListTest, EditContinuesAfterSwitchingToAnotherWindowAndBack) {
    ASSERT_NO_FATAL_FAILURE(
        openEditorOn({{QStringLiteral("One"), QStringLiteral("rtsp://127.0.0.1:9/1")}}));
    keyboard.press(QStringLiteral("F2"));
    type(QStringLiteral("Front "));
    ASSERT_TRUE(startWhiteWindow(QRect(0, 0, 200, 150)));
    ASSERT_TRUE(eventually(20s, [this] { return !editorHasFocus(); }));
    xdotool(desktop, {QStringLiteral("windowactivate"), QString::number(editor)});
    ASSERT_TRUE(eventually(20s, [this] { return editorHasFocus() && aFieldHasTheFocus(); }));
    type(QStringLiteral("Door"));
    press(QStringLiteral("Return"), 2);
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedNames(), QStringList(QStringLiteral("Front Door")));
}

TEST_F(EditorListTest, CancelledDragKeepsTheOrderAndTheKeyboardFocus) {
    ASSERT_NO_FATAL_FAILURE(
        openEditorOn({{QStringLiteral("One"), QStringLiteral("rtsp://127.0.0.1:9/1")},
                      {QStringLiteral("Two"), QStringLiteral("rtsp://127.0.0.1:9/2")},
                      {QStringLiteral("Three"), QStringLiteral("rtsp://127.0.0.1:9/3")}}));
    const QPoint first = selectedRow();
    pointer.moveTo(handle(first, 2));
    pointer.press();
    pointer.glideTo(handle(first, 0) + QPoint(30, 6), 20);
    ASSERT_TRUE(eventually(20s, [&] { return gapIsMarked(first, 1); }));
    keyboard.press(QStringLiteral("Escape"));
    pointer.release();
    ASSERT_TRUE(eventually(20s, [&] { return !gapIsMarked(first, 1); }));
    ASSERT_FALSE(editorIsClosed());
    // The pointer pressed the row's handle, but F2 must still edit the row's name.
    keyboard.press(QStringLiteral("F2"));
    type(QStringLiteral("Third"));
    press(QStringLiteral("Return"), 2);
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedNames(),
              (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Third")}));
}

TEST_F(EditorListTest, PictureOfADraggedRowHasSeeThroughCorners) {
    ASSERT_NO_FATAL_FAILURE(
        openEditorOn({{QStringLiteral("One"), QStringLiteral("rtsp://127.0.0.1:9/1")},
                      {QStringLiteral("Two"), QStringLiteral("rtsp://127.0.0.1:9/2")},
                      {QStringLiteral("Three"), QStringLiteral("rtsp://127.0.0.1:9/3")}}));
    const QPoint first = selectedRow();
    pointer.moveTo(handle(first, 2));
    pointer.press();
    ASSERT_TRUE(eventually(20s, [&] { return accentColouredRow() == first + QPoint(0, 2 * 44); }));
    // The left edge of the picture will be between the handles and the names of the first two rows.
    const QPoint moved(30, 6);
    const QRect place(first + moved - QPoint(2, 1), QSize(12, 44));
    const QImage before = screen.area(place);
    pointer.glideTo(handle(first, 0) + moved, 20);
    const auto differs = [&](QPoint pixel) {
        return colourDistance(screen.area(place).pixelColor(pixel), before.pixelColor(pixel)) > 4;
    };
    ASSERT_TRUE(eventually(20s, [&] { return differs({6, 20}); })) << "there is no picture";
    for (const QPoint outside : {QPoint(0, 0), QPoint(2, 1), QPoint(0, 20), QPoint(2, 42)})
        EXPECT_FALSE(differs(outside)) << outside.x() << ", " << outside.y();
    keyboard.press(QStringLiteral("Escape"));
    pointer.release();
}

TEST_F(EditorListTest, FirstRowCanBeDraggedBelowTheLast) {
    ASSERT_NO_FATAL_FAILURE(
        openEditorOn({{QStringLiteral("One"), QStringLiteral("rtsp://127.0.0.1:9/1")},
                      {QStringLiteral("Two"), QStringLiteral("rtsp://127.0.0.1:9/2")},
                      {QStringLiteral("Three"), QStringLiteral("rtsp://127.0.0.1:9/3")}}));
    const QPoint first = selectedRow();
    pointer.moveTo(handle(first, 0));
    pointer.press();
    pointer.glideTo(handle(first, 4), 20);
    pointer.release();
    // The dragged row stays selected in its new position.
    EXPECT_TRUE(eventually(20s, [&] {
        const auto row = accentColouredRow();
        return row && row->y() > first.y() + 80;
    }));
    keyboard.press(QStringLiteral("Return"));
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedNames(),
              (QStringList{QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("One")}));
}

TEST_F(EditorListTest, AddressWithUpperCaseSchemeIsStoredAsTypedAndPlays) {
    CameraProcess *camera = startCamera();
    ASSERT_TRUE(camera);
    const QString address = QStringLiteral("RTSP") + camera->url().sliced(4);
    ASSERT_NO_FATAL_FAILURE(
        openEditorOn({{QStringLiteral("Yard"), QStringLiteral("rtsp://127.0.0.1:9/")}}));
    keyboard.press(QStringLiteral("Right"));
    keyboard.press(QStringLiteral("F2"));
    type(address);
    press(QStringLiteral("Return"), 2);
    ASSERT_TRUE(eventually(20s, [this] { return editorIsClosed(); }));
    EXPECT_EQ(storedAddresses(), QStringList(address));
    EXPECT_TRUE(pictureFillsTheWindow());
}

/// A program that is terminated while the editor is in use exits cleanly and leaves the stored list
/// unchanged.
class QuitInEditorTest : public EditorListTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EditorListTest::SetUp());
        openEditorOn({{QStringLiteral("One"), QStringLiteral("rtsp://127.0.0.1:9/1")},
                      {QStringLiteral("Two"), QStringLiteral("http://127.0.0.1:9/2")}});
        before = home.readDataFile(QStringLiteral("cameras.json"));
    }
    void expectOrderlyExit() {
        viewer->process().sendSignal(SIGTERM);
        EXPECT_TRUE(viewer->exitsInOrder(10s));
        EXPECT_EQ(home.readDataFile(QStringLiteral("cameras.json")), before);
    }
    QByteArray before;
};

TEST_F(QuitInEditorTest, ProgramExitsWhileTheUserTypes) {
    keyboard.press(QStringLiteral("F2"));
    type(QStringLiteral("Half a na"));
    expectOrderlyExit();
}

TEST_F(QuitInEditorTest, ProgramExitsWhileAnAlertIsOpen) {
    keyboard.press(QStringLiteral("Return"));
    ASSERT_TRUE(dialogAppears());
    expectOrderlyExit();
}

TEST_F(QuitInEditorTest, ProgramExitsWhileAFilePanelIsOpen) {
    pressButton(importButton);
    ASSERT_TRUE(dialogAppears(QStringLiteral("Import Camera List")));
    expectOrderlyExit();
}

TEST_F(QuitInEditorTest, ProgramExitsDuringADrag) {
    const QPoint first = selectedRow();
    pointer.moveTo(handle(first, 0));
    pointer.press();
    pointer.glideTo(handle(first, 1) + QPoint(30, 6), 20);
    ASSERT_TRUE(eventually(20s, [&] { return gapIsMarked(first, 2); }));
    expectOrderlyExit();
    pointer.release();
}

} // namespace
} // namespace lumvik::test
