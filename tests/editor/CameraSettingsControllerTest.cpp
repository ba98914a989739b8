#include "CameraSettingsTest.h"
#include "ChildCase.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QWindow>

namespace lumvik {
namespace {

using namespace test;

constexpr int nameColumn = CameraListModel::name;
constexpr int addressColumn = CameraListModel::address;

// ---- The window ----

TEST_F(CameraSettings, WindowHasItsTitleAndSize) {
    open({u"a"_s});
    EXPECT_EQ(window().windowTitle(), u"Cameras"_s);
    EXPECT_EQ(window().size(), QSize(900, 620));
    EXPECT_EQ(window().minimumSize(), QSize(760, 480));
    EXPECT_TRUE(window().windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window().isModal());
    const QPoint off =
        window().frameGeometry().center() - window().screen()->availableGeometry().center();
    EXPECT_LE(off.manhattanLength(), 4) << "centred";
}

TEST_F(CameraSettings, WindowSaysWhatItIsFor) {
    open({u"a"_s});
    QStringList texts;
    for (const QLabel *label : window().findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_EQ(texts,
              (QStringList{u"Cameras"_s,
                           u"Customize camera names and full RTSP addresses. Drag rows to change "
                           "their order, or use the sorting shortcuts. Changes are stored only on "
                           "this Mac."_s,
                           u"A Free App by <a href=\"https://maker.example/\">Tandrel</a>"_s}));
}

TEST_F(CameraSettings, ButtonsHaveTheirTextsAndToolTips) {
    open({u"a"_s});
    QStringList titles;
    for (const QPushButton *button : window().findChildren<QPushButton *>())
        titles.append(button->text());
    EXPECT_EQ(titles, (QStringList{u"Add Camera"_s, u"Remove"_s, u"A–Z"_s, u"Z–A"_s, u"Import…"_s,
                                   u"Export…"_s, u"Cancel"_s, u"Save"_s}));
    EXPECT_EQ(window().sortAscendingButton->toolTip(), u"Sort camera names from A to Z"_s);
    EXPECT_EQ(window().sortDescendingButton->toolTip(), u"Sort camera names from Z to A"_s);
    EXPECT_TRUE(window().saveButton->isDefault());
}

TEST_F(CameraSettings, TableHasItsColumnsAndRows) {
    open({u"a"_s, u"b"_s});
    const QHeaderView &header = *table().horizontalHeader();
    QStringList titles;
    for (int column = 0; column < header.count(); ++column)
        titles.append(table().model()->headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(titles, (QStringList{QString(), u"Camera Name"_s, u"RTSP Address"_s}));
    EXPECT_EQ(header.sectionSize(CameraListModel::order), 28);
    EXPECT_EQ(header.sectionResizeMode(CameraListModel::order), QHeaderView::Fixed);
    EXPECT_EQ(header.sectionSize(nameColumn), 205);
    EXPECT_GT(header.sectionSize(addressColumn), 500);
    EXPECT_EQ(table().rowHeight(0), 38 + 6) << "the cell and the space between two";
    EXPECT_FALSE(table().alternatingRowColors()) << "rows draw their own bands";
    EXPECT_FALSE(table().horizontalScrollBar()->isVisible());
}

TEST_F(CameraSettings, ColumnsKeepTheirLeastWidths) {
    open({u"a"_s});
    QHeaderView &header = *table().horizontalHeader();
    header.resizeSection(nameColumn, 40);
    EXPECT_EQ(header.sectionSize(nameColumn), 150);
    header.resizeSection(nameColumn, 800);
    EXPECT_GE(header.sectionSize(addressColumn), 330);
    header.resizeSection(nameColumn, 250);
    EXPECT_EQ(header.sectionSize(nameColumn), 250);
}

TEST_F(CameraSettings, OpensWithTheShownCameraSelected) {
    open({u"a"_s, u"b"_s, u"c"_s}, 1);
    EXPECT_EQ(table().selectedRow(), 1);
    EXPECT_TRUE(window().removeButton->isEnabled());
    EXPECT_EQ(field(), nullptr) << "nothing is edited yet";
}

TEST_F(CameraSettings, OpensWithoutSelectionWhenNoSuchCameraIsInTheList) {
    for (const int row : {-1, 2}) {
        open({u"a"_s, u"b"_s}, row);
        EXPECT_EQ(table().selectedRow(), -1) << row;
        EXPECT_FALSE(window().removeButton->isEnabled());
    }
}

TEST_F(CameraSettings, StaysOnTopAsTheViewerDoes) {
    open(camerasNamed({u"a"_s}), 0, true);
    EXPECT_TRUE(window().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    editor->setStaysOnTop(false);
    EXPECT_FALSE(window().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window().isVisible());
    editor->setStaysOnTop(true);
    EXPECT_TRUE(window().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST_F(CameraSettings, ComesToTheFrontWhenAskedForAgain) {
    open({u"a"_s});
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    editor->bringToFront();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
}

TEST_F(CameraSettings, EverySecondRowHasABandAndTheSelectedOneTheHouseColour) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::AlternateBase, QColor(1, 2, 3));
    open({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, 2);
    table().setPalette(palette);
    const QImage image = table().viewport()->grab().toImage();
    const auto ground = [&](int row) {
        return image.pixelColor(4, table().rowViewportPosition(row) + 22);
    };
    EXPECT_EQ(ground(1), QColor(1, 2, 3));
    EXPECT_EQ(ground(3), QColor(1, 2, 3));
    EXPECT_EQ(ground(2), QColor(203, 93, 82));
    EXPECT_EQ(ground(0), image.pixelColor(4, image.height() - 4)) << "the window's own ground";
    EXPECT_EQ(ground(4), ground(0));
}

// ---- Editing ----

TEST_F(CameraSettings, OneClickSelects) {
    open({u"a"_s, u"b"_s, u"c"_s});
    click(2, nameColumn);
    EXPECT_EQ(table().selectedRow(), 2);
    click(1, CameraListModel::order);
    EXPECT_EQ(table().selectedRow(), 1) << "by its handle too";
    click(0, addressColumn);
    EXPECT_EQ(table().selectedRow(), 0);
    EXPECT_EQ(field(), nullptr);
}

TEST_F(CameraSettings, HandleLiesInNobodysWay) {
    open({u"a"_s, u"b"_s});
    doubleClick(0, nameColumn);
    ASSERT_NE(field(), nullptr);
    const QRect handle = table().visualRect(cell(0, CameraListModel::order));
    for (const QPoint &point :
         {handle.center(), handle.topLeft(), handle.bottomRight(), handle.bottomLeft()})
        EXPECT_EQ(table().viewport()->childAt(point), nullptr);
    doubleClick(1, CameraListModel::order);
    EXPECT_EQ(field(), nullptr) << "there is nothing to edit in it";
    EXPECT_EQ(table().selectedRow(), 1);
}

TEST_F(CameraSettings, TypingReplacesTheText) {
    open({u"a"_s, u"b"_s});
    click(1, nameColumn);
    type(u"Yard"_s);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->text(), u"Yard"_s);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"Yard"_s}));
}

TEST_F(CameraSettings, EachKeyReachesTheDraftAtOnceAndUntrimmed) {
    open({u"a"_s, u"b"_s});
    doubleClick(0, nameColumn);
    ASSERT_NE(field(), nullptr);
    key(Qt::Key_End);
    type(u" "_s);
    EXPECT_EQ(names().first(), u"a "_s);
    type(u"1"_s);
    EXPECT_EQ(names().first(), u"a 1"_s);
    key(Qt::Key_Home);
    type(u" xy"_s);
    EXPECT_EQ(names().first(), u" xya 1"_s) << "the insertion point stays where one types";
    key(Qt::Key_Backspace);
    EXPECT_EQ(names().first(), u" xa 1"_s);
    EXPECT_EQ(draft().at(1), cameraNamed(u"b"_s));
}

TEST_F(CameraSettings, FieldsShowWhatToTypeWhenEmpty) {
    open({u"a"_s});
    doubleClick(0, nameColumn);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->placeholderText(), u"Camera name"_s);
    EXPECT_EQ(field()->accessibleName(), u"Camera Name"_s);
    key(Qt::Key_Tab);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->placeholderText(), u"rtsp://"_s);
    EXPECT_EQ(field()->accessibleName(), u"RTSP Address"_s);
}

TEST_F(CameraSettings, FieldHasTheHouseColours) {
    open({u"a"_s});
    doubleClick(0, addressColumn);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->selectedTextAttributes(), MirelFieldEditor::mirelSelection());
}

TEST_F(CameraSettings, TabGoesToTheNextCell) {
    open({u"a"_s, u"b"_s});
    doubleClick(1, nameColumn);
    type(u"Yard"_s);
    key(Qt::Key_Tab);
    expectEdited(1, addressColumn);
    type(u"rtsp://yard/"_s);
    EXPECT_EQ(draft().at(1), (Camera{u"Yard"_s, u"rtsp://yard/"_s}));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    expectEdited(1, nameColumn);
}

TEST_F(CameraSettings, EscapeFirstLeavesTheEditAndThenCloses) {
    open({u"a"_s, u"b"_s});
    doubleClick(1, nameColumn);
    type(u"Yard"_s);
    ASSERT_EQ(names().at(1), u"Yard"_s);
    key(Qt::Key_Escape);
    EXPECT_EQ(names().at(1), u"b"_s) << "what was there before";
    EXPECT_EQ(field(), nullptr);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(closings, 0);
    key(Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(CameraSettings, EscapeBringsBackThisCellsTextOnly) {
    open({u"a"_s});
    doubleClick(0, nameColumn);
    type(u"Yard"_s);
    key(Qt::Key_Tab);
    type(u"x"_s);
    key(Qt::Key_Escape);
    EXPECT_EQ(draft().first(), (Camera{u"Yard"_s, cameraNamed(u"a"_s).url}));
}

TEST_F(CameraSettings, ReturnFirstEndsTheEditAndThenSaves) {
    open({u"a"_s, u"b"_s});
    doubleClick(1, nameColumn);
    type(u"Yard"_s);
    key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return field() == nullptr; }, patience));
    EXPECT_EQ(names().at(1), u"Yard"_s);
    EXPECT_TRUE(saved.isEmpty());
    ASSERT_TRUE(window().isVisible());
    key(Qt::Key_Return);
    EXPECT_FALSE(window().isVisible());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().at(1).name, u"Yard"_s);
}

TEST_F(CameraSettings, ReturnSavesFromTheTable) {
    open({u"a"_s, u"b"_s});
    click(1, nameColumn);
    key(Qt::Key_Return);
    EXPECT_EQ(saved, QList<CameraList>{camerasNamed({u"a"_s, u"b"_s})});
    EXPECT_EQ(closings, 1);
}

TEST_F(CameraSettings, KeysThatNothingUsesAreHandedOn) {
    open({u"a"_s});
    key(Qt::Key_F5);
    key(Qt::Key_F7);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_F5, Qt::Key_F7}));
    EXPECT_TRUE(window().isVisible());
    doubleClick(0, nameColumn);
    type(u"x"_s);
    EXPECT_EQ(keys.size(), 2) << "what is typed is used";
}

// ---- Adding and removing ----

TEST_F(CameraSettings, AddedCameraIsTheLastAndItsNameIsEdited) {
    open({u"a"_s, u"b"_s, u"c"_s});
    press(window().addButton);
    ASSERT_EQ(draft().size(), 4);
    EXPECT_EQ(draft().last(), (Camera{u"New Camera"_s, u"rtsp://"_s}));
    expectEdited(3, nameColumn);
    type(u"Yard"_s);
    EXPECT_EQ(draft().last().name, u"Yard"_s) << "typing replaces the selected text";
}

TEST_F(CameraSettings, AddedCameraIsBroughtIntoView) {
    open(manyCameras(60));
    press(window().addButton);
    EXPECT_TRUE(isInView(60));
    expectEdited(60, nameColumn);
}

TEST_F(CameraSettings, AddingToAnEmptyListLeavesNothingToRemove) {
    open(CameraList(), -1);
    press(window().addButton);
    expectEdited(0, nameColumn);
    EXPECT_FALSE(window().removeButton->isEnabled());
    press(window().addButton);
    expectEdited(1, nameColumn);
    EXPECT_TRUE(window().removeButton->isEnabled());
    EXPECT_EQ(names(), (QStringList{u"New Camera"_s, u"New Camera"_s}));
}

TEST_F(CameraSettings, AddingWhileTypingKeepsWhatWasTyped) {
    open({u"a"_s});
    doubleClick(0, nameColumn);
    type(u"Yard"_s);
    press(window().addButton);
    EXPECT_EQ(names(), (QStringList{u"Yard"_s, u"New Camera"_s}));
    expectEdited(1, nameColumn);
}

TEST_F(CameraSettings, RemovingTheLastRowSelectsTheNewLast) {
    open({u"a"_s, u"b"_s, u"c"_s}, 2);
    press(window().removeButton);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
    EXPECT_TRUE(window().removeButton->isEnabled());
    press(window().removeButton);
    EXPECT_EQ(names(), QStringList(u"a"_s));
    EXPECT_EQ(table().selectedRow(), 0);
    EXPECT_FALSE(window().removeButton->isEnabled()) << "one has to stay";
}

TEST_F(CameraSettings, RemovingTheFirstRowSelectsTheNewFirst) {
    open({u"a"_s, u"b"_s, u"c"_s});
    press(window().removeButton);
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"c"_s}));
    EXPECT_EQ(table().selectedRow(), 0);
}

TEST_F(CameraSettings, RemovingTheOnlyCameraIsRefused) {
    open({u"a"_s});
    EXPECT_FALSE(window().removeButton->isEnabled());
    press(window().removeButton);
    EXPECT_TRUE(alerts.shown().isEmpty());
    editor->removeCamera();
    expectAlert(u"Keep one camera"_s, u"Lumvik needs at least one camera in the list."_s);
    expectNothingChanged(camerasNamed({u"a"_s}));
}

TEST_F(CameraSettings, RemovingWithoutSelectionDoesNothing) {
    open({u"a"_s, u"b"_s}, -1);
    EXPECT_FALSE(window().removeButton->isEnabled());
    editor->removeCamera();
    EXPECT_TRUE(alerts.shown().isEmpty());
    expectNothingChanged(camerasNamed({u"a"_s, u"b"_s}));
}

TEST_F(CameraSettings, RemoveButtonFollowsTheSelection) {
    open({u"a"_s, u"b"_s}, -1);
    click(1, nameColumn);
    EXPECT_TRUE(window().removeButton->isEnabled());
    table().clearSelection();
    EXPECT_FALSE(window().removeButton->isEnabled());
}

TEST_F(CameraSettings, RemovingWhileTypingRemovesTheRow) {
    open({u"a"_s, u"b"_s, u"c"_s});
    doubleClick(1, nameColumn);
    type(u"Yard"_s);
    press(window().removeButton);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(table().selectedRow(), 1);
}

// ---- Sorting and moving ----

TEST_F(CameraSettings, SortingIgnoresCapitalsAndKeepsTheSelection) {
    open({u"beta"_s, u"Alpha"_s, u"gamma"_s}, 0);
    press(window().sortAscendingButton);
    EXPECT_EQ(names(), (QStringList{u"Alpha"_s, u"beta"_s, u"gamma"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
    click(2, nameColumn);
    press(window().sortDescendingButton);
    EXPECT_EQ(names(), (QStringList{u"gamma"_s, u"beta"_s, u"Alpha"_s}));
    EXPECT_EQ(table().selectedRow(), 0);
    EXPECT_TRUE(window().removeButton->isEnabled());
}

TEST_F(CameraSettings, SortingWithoutSelectionSelectsNothing) {
    open({u"b"_s, u"a"_s}, -1);
    press(window().sortAscendingButton);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(table().selectedRow(), -1);
    EXPECT_FALSE(window().removeButton->isEnabled());
}

TEST_F(CameraSettings, SortingSelectsTheFirstOfEqualCameras) {
    open({u"b"_s, u"a"_s, u"b"_s}, 2);
    press(window().sortAscendingButton);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s, u"b"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
}

TEST_F(CameraSettings, SortingBringsTheSelectedCameraIntoView) {
    open(manyCameras(60) + camerasNamed({u"A"_s}), 60);
    press(window().sortAscendingButton);
    EXPECT_EQ(table().selectedRow(), 0);
    EXPECT_TRUE(isInView(0));
}

TEST_F(CameraSettings, SortingCountsWhatIsBeingTyped) {
    open({u"a"_s, u"b"_s});
    doubleClick(0, nameColumn);
    type(u"z"_s);
    press(window().sortAscendingButton);
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"z"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
    EXPECT_EQ(field(), nullptr);
}

TEST_F(CameraSettings, AltUpAndAltDownMoveTheSelectedCamera) {
    open({u"a"_s, u"b"_s, u"c"_s}, 0);
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
    key(Qt::Key_Down, Qt::AltModifier);
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"c"_s, u"a"_s})) << "and no further than the end";
    EXPECT_EQ(table().selectedRow(), 2);
    for (int press = 0; press < 3; ++press)
        key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(table().selectedRow(), 0);
}

TEST_F(CameraSettings, AltDownMovesTheCameraThatIsBeingEdited) {
    open({u"a"_s, u"b"_s}, 0);
    table().editCell(0, CameraListModel::name);
    type(u"x"_s);
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"x"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
}

TEST_F(CameraSettings, TabPassesOverTheHandles) {
    open({u"a"_s, u"b"_s}, 0);
    table().editCell(0, CameraListModel::address);
    key(Qt::Key_Tab);
    EXPECT_EQ(table().currentIndex(), cell(1, CameraListModel::name));
    ASSERT_NE(field(), nullptr) << "the edit goes on";
    key(Qt::Key_Backtab);
    EXPECT_EQ(table().currentIndex(), cell(0, CameraListModel::address));
    EXPECT_NE(field(), nullptr);
}

TEST_F(CameraSettings, AltDownWithoutSelectionMovesNothing) {
    open({u"a"_s, u"b"_s}, -1);
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(CameraSettings, PlainArrowsMoveTheSelection) {
    open({u"a"_s, u"b"_s});
    key(Qt::Key_Down);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(table().selectedRow(), 1);
}

TEST_F(CameraSettings, DroppedRowIsSelectedAndInView) {
    open(manyCameras(60), 5);
    QMimeData row;
    row.setData(CameraListModel::cameraRowType(), "0");
    ASSERT_TRUE(table().model()->dropMimeData(&row, Qt::MoveAction, 50, 0, {}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return table().selectedRow() == 49; }, patience));
    EXPECT_TRUE(isInView(49));
    EXPECT_EQ(draft().at(49).name, u"Camera 0"_s);
}

TEST_F(CameraSettings, WhatAnotherProgramDragsIsRefused) {
    open({u"a"_s, u"b"_s});
    QMimeData text;
    text.setText(u"1"_s);
    QDragEnterEvent enter(middleOf(0, nameColumn), Qt::MoveAction | Qt::CopyAction, &text,
                          Qt::LeftButton, {});
    QApplication::sendEvent(table().viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(middleOf(0, nameColumn), Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(table().viewport(), &drop);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s}));
}

// ---- Importing ----

TEST_F(CameraSettings, ImportReplacesTheListAndSavesNothing) {
    open({u"a"_s, u"b"_s}, 1);
    // Taken as they stand: neither trimmed nor checked.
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

TEST_F(CameraSettings, ImportOfOneCameraLeavesNothingToRemove) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"list.json"_s);
    putBytes(*panels.chosen, CameraConfiguration{camerasNamed({u"x"_s})}.encoded());
    press(window().importButton);
    EXPECT_EQ(names(), QStringList(u"x"_s));
    EXPECT_FALSE(window().removeButton->isEnabled());
}

TEST_F(CameraSettings, ImportThatIsCancelledKeepsWhatWasTyped) {
    open({u"a"_s, u"b"_s});
    doubleClick(1, nameColumn);
    type(u"Yard"_s);
    press(window().importButton);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"Yard"_s}));
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(panels.opened.size(), 1);
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(CameraSettings, ImportOfFiveThousandCamerasShowsThemFromTheTop) {
    open(manyCameras(60), 59);
    const CameraList imported = manyCameras(5000, u"Imported"_s);
    panels.chosen = folder.path(u"list.json"_s);
    putBytes(*panels.chosen, CameraConfiguration{imported}.encoded());
    QElapsedTimer timer;
    timer.start();
    press(window().importButton);
    table().viewport()->repaint();
    EXPECT_LT(timer.elapsed(), 5000); // Only a fault of another order is one.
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

TEST_P(BadImports, AreRefusedAndTheListIsKept) {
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
                    BadImport{"NullForAddress", R"({"cameras": [{"name": "a", "url": null}]})"}),
    [](const auto &row) { return std::string(row.param.what); });

TEST_F(CameraSettings, ImportOfAFileThatIsGoneSaysSo) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"gone.json"_s);
    press(window().importButton);
    expectAlert(u"Could not import cameras"_s,
                u"The file “gone.json” could not be read: it does not exist."_s);
    expectNothingChanged(camerasNamed({u"a"_s, u"b"_s}));
}

TEST_F(CameraSettings, ImportOfAFolderSaysSo) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"folder.json"_s);
    ASSERT_TRUE(QDir().mkpath(*panels.chosen));
    press(window().importButton);
    expectAlert(u"Could not import cameras"_s,
                u"The file “folder.json” could not be read: a folder is in its place."_s);
    expectNothingChanged(camerasNamed({u"a"_s, u"b"_s}));
}

TEST_F(CameraSettings, ImportOfMoreThanSixteenMebibytesIsRefused) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"big.json"_s);
    QFile big(*panels.chosen);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(16LL * 1024 * 1024 + 1)); // takes no room on the disk
    press(window().importButton);
    expectAlert(u"Could not import cameras"_s,
                u"The file “big.json” could not be read: the file is too large."_s);
    expectNothingChanged(camerasNamed({u"a"_s, u"b"_s}));
}

TEST_F(CameraSettings, ImportOfSixteenMebibytesIsRead) {
    open({u"a"_s, u"b"_s});
    panels.chosen = folder.path(u"big.json"_s);
    QByteArray document = CameraConfiguration{camerasNamed({u"x"_s})}.encoded();
    document.append(16LL * 1024 * 1024 - document.size(), ' ');
    putBytes(*panels.chosen, document);
    press(window().importButton);
    EXPECT_EQ(names(), QStringList(u"x"_s));
    EXPECT_TRUE(alerts.shown().isEmpty());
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

TEST_F(CameraSettings, ExportCountsWhatIsBeingTyped) {
    open({u"a"_s});
    panels.chosen = folder.path(u"out.json"_s);
    doubleClick(0, nameColumn);
    type(u"Yard"_s);
    press(window().exportButton);
    const auto written = CameraConfiguration::decoded(bytesOf(*panels.chosen));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->cameras.first().name, u"Yard"_s);
}

TEST_F(CameraSettings, ExportThatIsCancelledWritesNothing) {
    open({u"a"_s});
    press(window().exportButton);
    EXPECT_EQ(panels.saved.size(), 1);
    EXPECT_EQ(folder.names(), QStringList());
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(CameraSettings, ExportOfABadListAsksForNoFile) {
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

TEST_F(CameraSettings, ExportIntoAReadOnlyFolderSaysSo) {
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

TEST_F(CameraSettings, ExportIntoAMissingFolderSaysSo) {
    open({u"a"_s});
    panels.chosen = folder.path(u"missing/out.json"_s);
    press(window().exportButton);
    expectAlert(u"Could not export cameras"_s,
                u"The file “out.json” could not be written: the folder does not exist."_s);
    expectNothingChanged(camerasNamed({u"a"_s}));
}

// ---- Saving and closing ----

TEST_F(CameraSettings, SaveHandsOverTheTrimmedListAndCloses) {
    open(CameraList{{u"  Yard "_s, u"\tRTSP://Yard.Example/A b"_s.chopped(2) + u" \n"_s},
                    cameraNamed(u"b"_s)});
    press(window().saveButton);
    const CameraList trimmed{{u"Yard"_s, u"RTSP://Yard.Example/A"_s}, cameraNamed(u"b"_s)};
    EXPECT_EQ(saved, QList<CameraList>{trimmed});
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(alerts.shown().isEmpty());
    const auto stored = store.load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, trimmed);
}

TEST_F(CameraSettings, SaveCountsWhatIsBeingTyped) {
    open({u"a"_s});
    doubleClick(0, nameColumn);
    type(u"Yard"_s);
    press(window().saveButton);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().first().name, u"Yard"_s);
}

TEST_F(CameraSettings, SaveOfAnEmptyListIsRefused) {
    open(CameraList(), -1);
    press(window().saveButton);
    expectAlert(u"Add a camera"_s, u"Lumvik needs at least one camera."_s);
    expectNothingChanged({});
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(CameraSettings, SaveWithABlankNameEditsTheName) {
    const CameraList cameras{cameraNamed(u"a"_s), {u" \t "_s, u"rtsp://b/"_s}};
    open(cameras);
    press(window().saveButton);
    expectAlert(u"Camera name required"_s, u"Enter a name for camera 2."_s);
    expectEdited(1, nameColumn);
    expectNothingChanged(cameras);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(CameraSettings, SaveWithABadAddressEditsTheAddress) {
    for (const QString &address :
         {u"http://user:s3cret@yard.example/"_s, u"yard.example"_s, u"rtsp://"_s, u""_s}) {
        alerts.clear();
        const CameraList cameras{cameraNamed(u"a"_s), {u" Yard "_s, address}};
        open(cameras);
        press(window().saveButton);
        expectAlert(u"Check Yard"_s, u"Enter a full RTSP address beginning with rtsp://."_s);
        expectEdited(1, addressColumn);
        expectNothingChanged(cameras);
        EXPECT_TRUE(saved.isEmpty());
    }
}

TEST_F(CameraSettings, CellAtFaultIsBroughtIntoView) {
    CameraList cameras = manyCameras(60);
    cameras[55].url = u"nonsense"_s;
    open(cameras);
    press(window().saveButton);
    expectEdited(55, addressColumn);
    EXPECT_TRUE(isInView(55));
}

TEST_F(CameraSettings, FirstFaultCountsAndThenTheNext) {
    open(CameraList{{u""_s, u"nonsense"_s}, {u""_s, u""_s}});
    press(window().saveButton);
    expectAlert(u"Camera name required"_s, u"Enter a name for camera 1."_s);
    expectEdited(0, nameColumn);
    type(u"Yard"_s);
    alerts.clear();
    press(window().saveButton);
    expectAlert(u"Check Yard"_s, u"Enter a full RTSP address beginning with rtsp://."_s);
    expectEdited(0, addressColumn);
    type(u"rtsp://yard/"_s);
    alerts.clear();
    press(window().saveButton);
    expectAlert(u"Camera name required"_s, u"Enter a name for camera 2."_s);
    expectEdited(1, nameColumn);
}

TEST_F(CameraSettings, SaveThatFailsKeepsTheWindowOpen) {
    open(CameraList{{u" a "_s, cameraNamed(u"a"_s).url}});
    const StoreError error = FileError{FileError::Operation::write, folder.path(u"x"_s), ENOSPC};
    saving = [error](const CameraList &) { return tl::unexpected(error); };
    press(window().saveButton);
    expectAlert(u"Could not save cameras"_s,
                u"The file “x” could not be written: the disk is full."_s);
    EXPECT_EQ(saved.size(), 1);
    expectNothingChanged({{u" a "_s, cameraNamed(u"a"_s).url}});
    saving = nullptr; // room was made
    press(window().saveButton);
    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(closings, 1);
}

TEST_F(CameraSettings, SaveInTheWayOfWhichAFileStandsSaysSo) {
    putBytes(storage, "a file where the folder belongs");
    open({u"a"_s});
    press(window().saveButton);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, u"Could not save cameras"_s);
    EXPECT_TRUE(
        alerts.shown().first().informativeText.contains(u"a file is in the folder's place"_s))
        << qPrintable(alerts.shown().first().informativeText);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(CameraSettings, CancelGivesTheEditUp) {
    open({u"a"_s, u"b"_s});
    press(window().removeButton);
    press(window().cancelButton);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(QFile::exists(storage));
}

TEST_F(CameraSettings, TitleBarButtonGivesTheEditUpEvenWhileTyping) {
    open({u"a"_s, u"b"_s});
    doubleClick(0, nameColumn);
    type(u""_s);
    key(Qt::Key_Delete);
    window().windowHandle()->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window().isVisible(); }, patience));
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(alerts.shown().isEmpty()) << "what is given up is not checked";
}

TEST_F(CameraSettings, ClosingIsToldOnce) {
    open({u"a"_s});
    editor->close();
    editor->close();
    window().close();
    editor->cancel();
    EXPECT_EQ(closings, 1);
    editor.reset();
    EXPECT_EQ(closings, 1);
}

TEST_F(CameraSettings, EditorThatIsTakenAwayTellsNothing) {
    open({u"a"_s});
    doubleClick(0, nameColumn);
    type(u"x"_s);
    editor.reset();
    EXPECT_EQ(closings, 0);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(CameraSettings, OpensWithTheShownCameraSelectedAndInView) {
    open(manyCameras(60), 50);
    EXPECT_EQ(table().selectedRow(), 50);
    EXPECT_TRUE(QTest::qWaitFor([this] { return isInView(50); }, patience));
    EXPECT_EQ(field(), nullptr) << "nothing is edited yet";
}

TEST_F(CameraSettings, RemovingDoesNotScroll) {
    open(manyCameras(60), 30);
    QScrollBar &bar = *table().verticalScrollBar();
    bar.setValue(0);
    ASSERT_FALSE(isInView(30));
    press(window().removeButton);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(table().selectedRow(), 30);
    EXPECT_EQ(draft().at(30).name, u"Camera 31"_s);
}

} // namespace
} // namespace lumvik
