// Tests of the sheet "Find Cameras" and of what it does to the editor's draft.

#include "editor/CameraFinderSheet.h"

#include "CameraSettingsFixture.h"
#include "platform/LumvikLog.h"

#include <QAccessible>
#include <QLayout>

namespace lumvik {
namespace {

using namespace test;
using namespace Qt::StringLiterals;

const QString annasPassword = u"p@ss/word"_s;
const QString annasAddress = u"rtsp://anna:p%40ss%2Fword@127.0.0.1:554/"_s;

class CameraFinderSheetTest : public CameraSettings {
  protected:
    void openSheet(const CameraList &cameras = camerasNamed({u"a"_s, u"b"_s})) {
        ASSERT_NO_FATAL_FAILURE(open(cameras));
        press(window().findButton);
        sheet = window().findChild<CameraFinderSheet *>();
        ASSERT_NE(sheet, nullptr);
        // Qt calls a window active, too, whose parent has the focus.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == sheet; }, patience));
    }
    void selectCamera(int row) const {
        sheet->cameraView->setCurrentIndex(sheet->cameraView->model()->index(row, 0));
    }
    /// Finds and chooses a camera, types Anna's login and shows the streams.
    void showStreams(const QString &name = u"Yard"_s) {
        network.find(name);
        selectCamera(0);
        sheet->userField->setFocus();
        type(u"anna"_s);
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), sheet->passwordField);
        type(annasPassword);
        key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([this] { return streamCount() > 0; }, patience))
            << qPrintable(sheet->streamLabel->text());
    }
    [[nodiscard]] int streamCount() const { return sheet->streamView->model()->rowCount(); }
    [[nodiscard]] static QStringList selectedIn(const QTreeView &view) {
        QStringList texts;
        for (const QModelIndex &each : view.selectionModel()->selectedRows())
            texts.append(each.data().toString());
        return texts;
    }
    [[nodiscard]] QPushButton *defaultButton() const {
        for (QPushButton *each : sheet->findChildren<QPushButton *>())
            if (each->isDefault())
                return each;
        return nullptr;
    }
    void refuseEverything() {
        network.handler = [](const OnvifQuestion &question) {
            return question.call == u"GetSystemDateAndTime"_s ? OnvifDevice::usualReply(question)
                                                              : OnvifDevice::notAuthorized();
        };
    }

    QPointer<CameraFinderSheet> sheet;
};

TEST_F(CameraFinderSheetTest, EditorSearchesOnlyWhenTheButtonIsPressed) {
    ASSERT_NO_FATAL_FAILURE(open({u"a"_s}));
    EXPECT_EQ(network.search, nullptr) << "a search exists before it is wanted";
    press(window().findButton);
    ASSERT_NE(network.search, nullptr);
    EXPECT_TRUE(network.search->isSearching());
    sheet = window().findChild<CameraFinderSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), u"Find Cameras"_s);
    EXPECT_EQ(sheet->searchLabel->text(), u"Searching…"_s);
    editor->findCameras();
    EXPECT_EQ(window().findChildren<CameraFinderSheet *>().size(), 1) << "a second sheet";
}

TEST_F(CameraFinderSheetTest, StreamIsAddedToTheDraftWithTheLogin) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    EXPECT_EQ(selectedIn(*sheet->streamView), QStringList(u"main"_s));
    EXPECT_EQ(QApplication::focusWidget(), sheet->streamView);
    key(Qt::Key_Return); // Add is the default button now.
    ASSERT_EQ(draft().size(), 3);
    EXPECT_EQ(draft().last(), (Camera{u"Yard"_s, annasAddress + u"main"_s}));
    EXPECT_EQ(table().selectedRow(), 2);
    EXPECT_EQ(sheet->streamLabel->text(), u"“Yard” has been added to the list."_s);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(defaultButton(), sheet->closeButton);
    key(Qt::Key_Return);
    EXPECT_FALSE(sheet && sheet->isVisible());
    EXPECT_EQ(draft().size(), 3) << "added twice";
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(CameraFinderSheetTest, SecondStreamCanBeAddedToo) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    press(sheet->addButton);
    EXPECT_FALSE(sheet->addButton->isEnabled());
    sheet->streamView->setFocus();
    key(Qt::Key_Down);
    EXPECT_TRUE(sheet->addButton->isEnabled());
    EXPECT_EQ(sheet->streamLabel->text(), QString());
    key(Qt::Key_Return);
    ASSERT_EQ(draft().size(), 4);
    EXPECT_EQ(draft().last().url, annasAddress + u"sub"_s);
    key(Qt::Key_Up);
    EXPECT_EQ(sheet->streamLabel->text(), u"This stream is in the list."_s);
    EXPECT_FALSE(sheet->addButton->isEnabled());
}

TEST_F(CameraFinderSheetTest, CameraWhoseHostIsInTheDraftIsMarked) {
    ASSERT_NO_FATAL_FAILURE(openSheet(CameraList{{u"a"_s, u"rtsp://me@127.0.0.1/"_s}}));
    network.find(u"Yard"_s);
    const QModelIndex row = sheet->cameraView->model()->index(0, 0);
    EXPECT_EQ(row.data(Qt::AccessibleTextRole), u"Yard, Model 1, 127.0.0.1, In the list"_s);
    EXPECT_EQ(row.siblingAtColumn(CameraFinderModel::listed).data(), u"In the list"_s);
}

TEST_F(CameraFinderSheetTest, ControlsAreEnabledAsTheyAreOfUse) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    const auto enabled = [this] {
        QStringList texts;
        for (const QPushButton *each : sheet->findChildren<QPushButton *>())
            if (each->isEnabled())
                texts.append(each->text());
        texts.sort();
        return texts;
    };
    EXPECT_EQ(enabled(), QStringList(u"Close"_s));
    EXPECT_FALSE(sheet->userField->isEnabled());
    EXPECT_EQ(defaultButton(), sheet->closeButton);
    network.find(u"Yard"_s);
    EXPECT_EQ(enabled(), QStringList(u"Close"_s));
    network.endSearch();
    EXPECT_EQ(selectedIn(*sheet->cameraView), QStringList(u"Yard"_s)) << "the first is chosen";
    EXPECT_EQ(enabled(), (QStringList{u"Close"_s, u"Search Again"_s, u"Show Streams"_s}));
    EXPECT_TRUE(sheet->userField->isEnabled() && sheet->passwordField->isEnabled());
    EXPECT_EQ(defaultButton(), sheet->showButton);
    network.handler = [](const OnvifQuestion &) { return QByteArray(); };
    sheet->showButton->setFocus();
    press(sheet->showButton);
    EXPECT_EQ(sheet->streamLabel->text(), u"Asking the camera…"_s);
    EXPECT_EQ(enabled(), (QStringList{u"Close"_s, u"Search Again"_s}));
    EXPECT_EQ(QApplication::focusWidget(), sheet->streamView);
    press(sheet->searchButton);
    EXPECT_EQ(enabled(), QStringList(u"Close"_s));
    EXPECT_EQ(sheet->cameraView->model()->rowCount(), 0);
    EXPECT_EQ(sheet->streamLabel->text(), QString());
}

TEST_F(CameraFinderSheetTest, SearchThatFindsNothingSaysWhatMayBeInTheWay) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    network.endSearch();
    EXPECT_TRUE(sheet->searchLabel->text().contains(u"firewall"_s));
    EXPECT_TRUE(sheet->searchButton->isEnabled());
}

TEST_F(CameraFinderSheetTest, RefusedPasswordIsSelectedForTheNextOne) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    refuseEverything();
    network.find(u"Yard"_s);
    selectCamera(0);
    sheet->userField->setFocus();
    type(u"anna"_s);
    sheet->passwordField->setFocus();
    type(u"wrong"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return sheet->streamLabel->text().contains(u"refuses"_s); }, patience));
    EXPECT_EQ(QApplication::focusWidget(), sheet->passwordField);
    EXPECT_TRUE(sheet->passwordField->hasSelectedText());
    EXPECT_EQ(defaultButton(), sheet->showButton);
    // Return that is held down does not send the password again.
    const qsizetype questions = network.device.questions().size();
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, {}, u"\r"_s, true);
    QApplication::sendEvent(sheet->passwordField, &held);
    EXPECT_NE(sheet->streamLabel->text(), u"Asking the camera…"_s);
    EXPECT_EQ(network.device.questions().size(), questions);
    key(Qt::Key_Return);
    EXPECT_EQ(sheet->streamLabel->text(), u"Asking the camera…"_s);
}

TEST_F(CameraFinderSheetTest, AnotherCameraDoesNotReceiveThePassword) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    network.find(u"Attic"_s); // Is sorted before the chosen camera.
    EXPECT_EQ(selectedIn(*sheet->cameraView), QStringList(u"Yard"_s));
    EXPECT_EQ(sheet->passwordField->text(), annasPassword);
    EXPECT_EQ(streamCount(), 2);
    selectCamera(0);
    EXPECT_EQ(sheet->passwordField->text(), QString());
    EXPECT_EQ(sheet->userField->text(), u"anna"_s);
    EXPECT_EQ(streamCount(), 0);
    EXPECT_FALSE(sheet->addButton->isEnabled());
}

TEST_F(CameraFinderSheetTest, EditedLoginIsUsedOnlyAfterTheCameraIsAsked) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    EXPECT_EQ(defaultButton(), sheet->addButton);
    sheet->passwordField->setFocus();
    type(u"x"_s);
    EXPECT_EQ(defaultButton(), sheet->showButton);
    press(sheet->addButton);
    EXPECT_EQ(draft().last().url, annasAddress + u"main"_s);
}

TEST_F(CameraFinderSheetTest, FullListTakesNoCamera) {
    CameraList full;
    for (qsizetype n = 0; n < mostCameras; ++n)
        full.append({QString::number(n), u"rtsp://a.example/"_s});
    ASSERT_NO_FATAL_FAILURE(openSheet(full));
    ASSERT_NO_FATAL_FAILURE(showStreams());
    press(sheet->addButton);
    EXPECT_EQ(draft(), full);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, u"Too many cameras"_s);
    EXPECT_TRUE(sheet->addButton->isEnabled());
    EXPECT_EQ(sheet->streamLabel->text(), QString());
}

TEST_F(CameraFinderSheetTest, EveryWayOfClosingEndsEverything) {
    const QList<std::function<void()>> ways{
        [this] { key(Qt::Key_Escape); },       [this] { key(Qt::Key_W, Qt::ControlModifier); },
        [this] { press(sheet->closeButton); }, [this] { sheet->close(); },
        [this] { editor->close(); },
    };
    network.handler = [](const OnvifQuestion &) { return QByteArray(); };
    for (const auto &close : ways) {
        ASSERT_NO_FATAL_FAILURE(openSheet());
        network.find(u"Yard"_s);
        selectCamera(0);
        press(sheet->showButton);
        EXPECT_FALSE(network.queue.delays().empty());
        close();
        EXPECT_TRUE(network.queue.delays().empty()) << "something is still awaited";
        EXPECT_FALSE(sheet && sheet->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([this] { return sheet.isNull(); }, patience));
    }
    EXPECT_EQ(closings, 1);
}

TEST_F(CameraFinderSheetTest, TabReachesEveryControl) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    network.endSearch();
    sheet->cameraView->setFocus();
    QList<QWidget *> reached;
    do {
        key(Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    } while (QApplication::focusWidget() != sheet->cameraView && reached.size() < 20);
    EXPECT_EQ(reached, (QList<QWidget *>{sheet->userField, sheet->passwordField, sheet->showButton,
                                         sheet->streamView, sheet->closeButton, sheet->addButton,
                                         sheet->searchButton, sheet->cameraView}));
}

TEST_F(CameraFinderSheetTest, FocusIsMarkedByAnOutlineAndNotByAVeil) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    ASSERT_EQ(QApplication::focusWidget(), sheet->streamView);
    const QTreeView &view = *sheet->streamView;
    const QImage picture = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(view.model()->index(0, FoundStreamModel::codec));
    const int x = picture.width() - 4; // Right of the text.
    EXPECT_EQ(picture.pixelColor(x, row.center().y()), QColor(189, 85, 74));
    EXPECT_EQ(picture.pixelColor(x, row.top()), view.palette().color(QPalette::Text));
}

TEST_F(CameraFinderSheetTest, ScreenReadersLearnNamesButNoPassword) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    press(sheet->addButton);
    const auto nameOf = [](QWidget *widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(sheet->userField), u"User name:"_s);
    EXPECT_EQ(nameOf(sheet->passwordField), u"Password:"_s);
    EXPECT_EQ(nameOf(sheet->cameraView), u"Found cameras"_s);
    EXPECT_EQ(nameOf(sheet->streamView), u"Streams of the camera"_s);
    for (QWidget *each : sheet->findChildren<QWidget *>()) {
        const QAccessibleInterface *node = QAccessible::queryAccessibleInterface(each);
        for (int text = QAccessible::Name; node != nullptr && text <= QAccessible::Help; ++text) {
            const QString told = node->text(static_cast<QAccessible::Text>(text));
            EXPECT_FALSE(told.contains(annasPassword)) << each->metaObject()->className();
            EXPECT_FALSE(told.contains(u"p%40ss"_s)) << each->metaObject()->className();
        }
    }
}

TEST_F(CameraFinderSheetTest, AddressOfAnAddedCameraIsProtectedInTheLog) {
    ASSERT_NO_FATAL_FAILURE(openSheet());
    ASSERT_NO_FATAL_FAILURE(showStreams());
    press(sheet->addButton);
    EXPECT_FALSE(LumvikLog::redacted(u"said "_s + annasPassword).contains(annasPassword));
}

TEST_F(CameraFinderSheetTest, ButtonsFitIntoTheSmallestEditor) {
    ASSERT_NO_FATAL_FAILURE(open({u"a"_s}));
    EXPECT_LE(window().layout()->minimumSize().width(), window().minimumWidth());
}

} // namespace
} // namespace lumvik
