// Tests of the editor's window, including saving and closing.

#include "CameraSettingsFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QWindow>

namespace lumvik {
namespace {

using namespace test;

// ---- The window ----

TEST_F(CameraSettings, WindowHasTheExpectedTitleSizesAndButtons) {
    open({u"a"_s});
    EXPECT_EQ(window().windowTitle(), u"Cameras"_s);
    EXPECT_EQ(window().size(), QSize(900, 620));
    EXPECT_EQ(window().minimumSize(), QSize(760, 480));
    EXPECT_TRUE(window().windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window().isModal());
}

TEST_F(CameraSettings, WindowIsCentredOnItsScreenAndFitsIntoIt) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_LT(screen->availableSize().width(), 900)
        << "this test needs a screen narrower than the window";
    open(camerasNamed({u"a"_s}), 0, false, screen);
    EXPECT_EQ(window().size(), QSize(screen->availableSize().width(), 620));
    const QPoint off = window().geometry().center() - screen->availableGeometry().center();
    EXPECT_LE(off.manhattanLength(), 4) << "tolerance for the window frame";
}

TEST_F(CameraSettings, FooterLinkOpensTheWebSite) {
    open({u"a"_s});
    QLabel *footer = window().findChildren<QLabel *>().last();
    Q_EMIT footer->linkActivated(u"https://maker.example/"_s);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://maker.example/"_s)});
}

TEST_F(CameraSettings, ExplanationFollowsTheDesktopPalette) {
    open({u"a"_s});
    const QLabel *explanation = window().findChildren<QLabel *>().at(1);
    for (const QColor colour : {QColor(Qt::black), QColor(Qt::white)}) {
        QPalette palette;
        palette.setColor(QPalette::WindowText, colour);
        window().setPalette(palette);
        const QColor shown = explanation->palette().color(QPalette::WindowText);
        EXPECT_EQ(shown.rgb(), colour.rgb());
        EXPECT_LT(shown.alphaF(), 1) << "the explanation is dimmed";
    }
}

TEST_F(CameraSettings, WindowShowsHeadingExplanationAndFooter) {
    open({u"a"_s});
    QStringList texts;
    for (const QLabel *label : window().findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_EQ(texts,
              (QStringList{u"Cameras"_s,
                           u"Customize camera names and full RTSP addresses. Drag rows to change "
                           "their order, or use the sorting shortcuts. Changes are stored only on "
                           "this computer."_s,
                           u"A Free App by <a href=\"https://maker.example/\">Tandrel</a>"_s}));
}

TEST_F(CameraSettings, ButtonsHaveTheExpectedTitlesAndToolTips) {
    open({u"a"_s});
    QStringList titles;
    for (const QPushButton *button : window().findChildren<QPushButton *>())
        titles.append(button->text());
    EXPECT_EQ(titles, (QStringList{u"Add Camera"_s, u"Find Cameras…"_s, u"Remove"_s, u"A–Z"_s,
                                   u"Z–A"_s, u"Import…"_s, u"Export…"_s, u"Cancel"_s, u"Save"_s}));
    EXPECT_EQ(window().sortAscendingButton->toolTip(), u"Sort camera names from A to Z"_s);
    EXPECT_EQ(window().sortDescendingButton->toolTip(), u"Sort camera names from Z to A"_s);
    EXPECT_TRUE(window().saveButton->isDefault());
}

TEST_F(CameraSettings, TableHasTheExpectedColumnsAndRowHeight) {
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
    EXPECT_EQ(table().rowHeight(0), 38 + 6) << "the cell and the spacing";
    EXPECT_FALSE(table().alternatingRowColors()) << "CameraTableView::paintRow draws the bands";
    EXPECT_FALSE(table().horizontalScrollBar()->isVisible());
}

TEST_F(CameraSettings, ColumnsKeepTheirMinimumWidths) {
    open({u"a"_s});
    QHeaderView &header = *table().horizontalHeader();
    header.resizeSection(nameColumn, 40);
    EXPECT_EQ(header.sectionSize(nameColumn), 150);
    header.resizeSection(nameColumn, 800);
    EXPECT_GE(header.sectionSize(addressColumn), 330);
    header.resizeSection(nameColumn, 250);
    EXPECT_EQ(header.sectionSize(nameColumn), 250);
    header.resizeSection(nameColumn, 800);
    window().resize(window().minimumSize());
    EXPECT_GE(header.sectionSize(addressColumn), 330)
        << "the minimum width also applies in a smaller window";
}

TEST_F(CameraSettings, OpensWithTheGivenCameraSelected) {
    open({u"a"_s, u"b"_s, u"c"_s}, 1);
    EXPECT_EQ(table().selectedRow(), 1);
    EXPECT_TRUE(window().removeButton->isEnabled());
    EXPECT_EQ(field(), nullptr) << "no cell is being edited";
}

TEST_F(CameraSettings, OpensWithoutSelectionIfTheGivenRowDoesNotExist) {
    for (const int row : {-1, 2}) {
        open({u"a"_s, u"b"_s}, row);
        EXPECT_EQ(table().selectedRow(), -1) << row;
        EXPECT_FALSE(window().removeButton->isEnabled());
    }
}

TEST_F(CameraSettings, WindowStaysOnTopOnRequest) {
    open(camerasNamed({u"a"_s}), 0, true);
    EXPECT_TRUE(window().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    editor->setStaysOnTop(false);
    EXPECT_FALSE(window().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window().isVisible());
    editor->setStaysOnTop(true);
    EXPECT_TRUE(window().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST_F(CameraSettings, BringToFrontActivatesTheWindow) {
    open({u"a"_s});
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    editor->bringToFront();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
}

TEST_F(CameraSettings, BringToFrontRestoresAMinimisedWindow) {
    open({u"a"_s});
    window().setWindowState(Qt::WindowMinimized);
    editor->bringToFront();
    EXPECT_FALSE(window().isMinimized());
}

TEST_F(CameraSettings, EverySecondRowHasABandAndTheSelectedRowHasTheAccentColour) {
    QPalette palette = QApplication::palette();
    const QColor band(palette.color(QPalette::Window).darker(108).rgb());
    palette.setColor(QPalette::AlternateBase, band);
    open({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, 2);
    table().setPalette(palette);
    const QImage image = table().viewport()->grab().toImage();
    const auto background = [&](int row) {
        return image.pixelColor(4, table().rowViewportPosition(row) + 22);
    };
    EXPECT_EQ(background(1), band);
    EXPECT_EQ(background(3), band);
    EXPECT_EQ(background(2), QColor(203, 93, 82));
    EXPECT_EQ(background(0), image.pixelColor(4, image.height() - 4))
        << "a row without a band shows the background of the window";
    EXPECT_EQ(background(4), background(0));
}

TEST_F(CameraSettings, OpensWithTheGivenCameraScrolledIntoView) {
    open(manyCameras(60), 50);
    EXPECT_EQ(table().selectedRow(), 50);
    EXPECT_TRUE(QTest::qWaitFor([this] { return isInView(50); }, patience));
    EXPECT_EQ(field(), nullptr) << "no cell is being edited";
}

// ---- Saving and closing ----

TEST_F(CameraSettings, SaveStoresTheTrimmedListAndClosesTheWindow) {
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

TEST_F(CameraSettings, SaveIncludesTheTextBeingTyped) {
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

TEST_F(CameraSettings, SaveWithABlankNameStartsEditingTheName) {
    const CameraList cameras{cameraNamed(u"a"_s), {u" \t "_s, u"rtsp://b/"_s}};
    open(cameras);
    press(window().saveButton);
    expectAlert(u"Camera name required"_s, u"Enter a name for camera 2."_s);
    expectEdited(1, nameColumn);
    expectNothingChanged(cameras);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(CameraSettings, SaveWithAnInvalidAddressStartsEditingTheAddress) {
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

TEST_F(CameraSettings, AddressInTheNameFieldIsNotShownInAnAlert) {
    const QString address = u"http://user:s3cret@a.example/"_s;
    open(CameraList{{address, address}});
    press(window().saveButton);
    expectAlert(u"Check http://[address withheld]"_s,
                u"Enter a full RTSP address beginning with rtsp://."_s);
}

TEST_F(CameraSettings, SaveScrollsAnInvalidCellIntoView) {
    CameraList cameras = manyCameras(60);
    cameras[55].url = u"nonsense"_s;
    open(cameras);
    press(window().saveButton);
    expectEdited(55, addressColumn);
    EXPECT_TRUE(isInView(55));
}

TEST_F(CameraSettings, InvalidFieldsAreReportedOneAfterAnother) {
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

TEST_F(CameraSettings, FailedSaveShowsAnAlertAndKeepsTheWindowOpen) {
    open(CameraList{{u" a "_s, cameraNamed(u"a"_s).url}});
    const StoreError error = FileError{FileError::Operation::write, folder.path(u"x"_s), ENOSPC};
    saving = [error](const CameraList &) { return tl::unexpected(error); };
    press(window().saveButton);
    expectAlert(u"Could not save cameras"_s,
                u"The file “x” could not be written: the disk is full."_s);
    EXPECT_EQ(saved.size(), 1);
    expectNothingChanged({{u" a "_s, cameraNamed(u"a"_s).url}});
    saving = nullptr; // From now on, the store saves the list.
    press(window().saveButton);
    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(closings, 1);
}

TEST_F(CameraSettings, SaveReportsAFileInPlaceOfTheStorageFolder) {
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

TEST_F(CameraSettings, CancelDiscardsTheDraft) {
    open({u"a"_s, u"b"_s});
    press(window().removeButton);
    press(window().cancelButton);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(QFile::exists(storage));
}

TEST_F(CameraSettings, CloseButtonDiscardsTheDraftEvenDuringAnEdit) {
    open({u"a"_s, u"b"_s});
    doubleClick(0, nameColumn);
    type(u"half"_s);
    window().windowHandle()->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window().isVisible(); }, patience));
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(alerts.shown().isEmpty()) << "a discarded draft is not validated";
}

TEST_F(CameraSettings, CloseHandlerIsCalledOnce) {
    open({u"a"_s});
    editor->close();
    editor->close();
    window().close();
    editor->cancel();
    EXPECT_EQ(closings, 1);
    editor.reset();
    EXPECT_EQ(closings, 1);
}

TEST_F(CameraSettings, DestroyedEditorCallsNoHandler) {
    open({u"a"_s});
    doubleClick(0, nameColumn);
    type(u"x"_s);
    editor.reset();
    EXPECT_EQ(closings, 0);
    EXPECT_TRUE(saved.isEmpty());
}

} // namespace
} // namespace lumvik
