// The camera address editor as the controller opens it, and the effects of a saved list.

#include "ControllerFixture.h"
#include "editor/CameraFinderSheet.h"
#include "editor/CameraListModel.h"
#include "editor/CameraSettingsWindow.h"
#include "editor/CameraTableView.h"
#include "platform/PreferenceKeysAndDefaults.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace lumvik::test {
namespace {

class CameraSettingsTest : public ControllerFixture {
  protected:
    void open() {
        delegate->showCameraSettings();
        ASSERT_NE(access().settingsController(), nullptr);
    }
    [[nodiscard]] CameraSettingsWindow &editor() { return access().settingsController()->window(); }
    /// Returns the camera list that the controller uses, by opening an editor and reading its list.
    [[nodiscard]] CameraList camerasInUse() {
        delegate->showCameraSettings();
        const CameraList cameras = access().settingsController()->draftCameras();
        access().settingsController()->cancel();
        return cameras;
    }
    [[nodiscard]] int storedSelection() {
        return home.userDefaults().integer(PreferenceKeys::selectedCameraIndex).value_or(-1);
    }
    [[nodiscard]] std::size_t loads(const QString &address) const {
        const std::string beginning =
            "mpv_command(core 1, loadfile, " + address.toStdString() + ", replace";
        std::size_t count = 0;
        for (const std::string &text : mpv.texts()) {
            if (text.starts_with(beginning))
                ++count;
        }
        return count;
    }
};

TEST_F(CameraSettingsTest, EditorOpensWithTheShownCameraSelected) {
    home.userDefaults().set(PreferenceKeys::selectedCameraIndex, 2);
    launch(threeCameras());
    open();
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(editor().windowTitle(), u"Cameras"_s);
    EXPECT_EQ(editor().tableView().selectedRow(), 2);
    EXPECT_EQ(access().settingsController()->draftCameras(), threeCameras());
}

TEST_F(CameraSettingsTest, EditorOpensOnlyOnce) {
    launch(threeCameras());
    open();
    const auto *first = access().settingsController().get();
    delegate->showCameraSettings();
    EXPECT_EQ(access().settingsController().get(), first);
}

TEST_F(CameraSettingsTest, EditorOpensAgainAfterItWasClosed) {
    launch(threeCameras());
    open();
    editor().close();
    EXPECT_EQ(access().settingsController(), nullptr);
    open();
    EXPECT_TRUE(editor().isVisible());
}

TEST_F(CameraSettingsTest, EditorStaysOnTopLikeTheViewer) {
    home.userDefaults().set(PreferenceKeys::staysOnTop, true);
    launch(threeCameras());
    open();
    const auto isOnTop = [&] {
        return editor().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    EXPECT_TRUE(isOnTop());
    stayOnTopButton()->setOn(false);
    delegate->toggleStayOnTop();
    EXPECT_FALSE(isOnTop());
    EXPECT_TRUE(editor().isVisible()) << "the editor is neither hidden nor created anew";
}

TEST_F(CameraSettingsTest, CancellingChangesNothing) {
    launchAndPlay(threeCameras());
    open();
    access().settingsController()->removeCamera();
    access().settingsController()->cancel();
    EXPECT_EQ(camerasInUse(), threeCameras());
    EXPECT_EQ(*home.store().load(), threeCameras());
    EXPECT_EQ(access().selectionGeneration(), 0);
}

TEST_F(CameraSettingsTest, SavedListIsStoredShownAndPlayed) {
    launchAndPlay(threeCameras());
    open();
    access().settingsController()->sortCameras(Qt::DescendingOrder);
    mpv.forgetCalls();
    access().settingsController()->save();
    const CameraList sorted{threeCameras().at(1), threeCameras().at(2), threeCameras().at(0)};
    EXPECT_EQ(camerasInUse(), sorted);
    EXPECT_EQ(*home.store().load(), sorted);
    EXPECT_EQ(cameraPicker()->menu().actions().size(), 3);
    EXPECT_EQ(cameraPicker()->value(), threeCameras().at(0).name);
    EXPECT_EQ(cameraPicker()->indexOfSelectedItem(), 2);
    EXPECT_EQ(storedSelection(), 2);
    EXPECT_EQ(access().selectionGeneration(), 1);
    EXPECT_EQ(loads(threeCameras().at(0).url), 1U)
        << "the camera is loaded again although it was already shown";
    EXPECT_EQ(access().settingsController(), nullptr) << "the window has closed";
}

TEST_F(CameraSettingsTest, CameraWithANewAddressStaysTheOneShown) {
    launchAndPlay(threeCameras());
    const CameraList changed{threeCameras().at(1),
                             {u"FRONT DOOR"_s, u"rtsp://elsewhere.example/front"_s}};
    mpv.forgetCalls();
    ASSERT_TRUE(delegate->applySavedCameras(changed));
    EXPECT_EQ(storedSelection(), 1);
    EXPECT_EQ(loads(changed.at(1).url), 1U);
}

TEST_F(CameraSettingsTest, SavedListCancelsAPendingRecovery) {
    launchAndPlay(threeCameras());
    failRecoveryAttempts(3);
    delegate->schedulePlaybackRecovery({.reason = u"test"_s});
    ASSERT_NE(access().playbackRetry(), nullptr);
    ASSERT_EQ(access().playbackRetryCount(), 4);
    ASSERT_TRUE(delegate->applySavedCameras(threeCameras()));
    EXPECT_EQ(access().playbackRetry(), nullptr);
    EXPECT_EQ(access().playbackRetryCount(), 0);
}

TEST_F(CameraSettingsTest, CamerasAreFoundInTheEditor) {
    launch(CameraList());
    const auto links = emptyStateLabel()->links();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(1)->label(), u"Find Cameras\u2026"_s);
    EXPECT_TRUE(links.at(1)->isVisible());
    links.at(1)->performClick();
    ASSERT_NE(access().settingsController(), nullptr);
    const auto *sheet = access().settingsController()->window().findChild<CameraFinderSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    delegate->findCameras(); // while the sheet is open
    EXPECT_EQ(access().settingsController()->window().findChildren<CameraFinderSheet *>().size(),
              1);
}

TEST_F(CameraSettingsTest, FirstListHidesTheEmptyStateAndStartsThePlayer) {
    launch(CameraList());
    ASSERT_TRUE(emptyStateLabel()->isVisible());
    ASSERT_TRUE(mainMenuStrip()->isVisible());
    open();
    access().settingsController()->addCamera();
    ASSERT_EQ(access().settingsController()->draftCameras().size(), 1);
    ASSERT_TRUE(delegate->applySavedCameras(threeCameras()));
    EXPECT_FALSE(emptyStateLabel()->isVisible());
    EXPECT_FALSE(mainMenuStrip()->isVisible())
        << "with cameras, the strip is hidden together with the controls";
    EXPECT_EQ(storedSelection(), 0);
    startPlaying();
    EXPECT_EQ(playerGeneration(), 1);
}

TEST_F(CameraSettingsTest, FirstListEnablesTheShownControls) {
    launch(CameraList());
    setPointerOverViewer(true);
    ASSERT_FALSE(cameraPicker()->isEnabled());
    ASSERT_TRUE(delegate->applySavedCameras(threeCameras()));
    EXPECT_TRUE(cameraPicker()->isEnabled());
    EXPECT_TRUE(focusViewerButton()->isEnabled());
    EXPECT_TRUE(mainMenuStrip()->isVisible());
}

TEST_F(CameraSettingsTest, ListThatCannotBeStoredChangesNothing) {
    launchAndPlay(threeCameras());
    // The file cannot be written because a folder of the same name is in its place.
    ASSERT_TRUE(QFile::remove(home.camerasFile()));
    ASSERT_TRUE(QDir().mkpath(home.camerasFile() + u"/in the way"_s));
    open();
    access().settingsController()->removeCamera();
    access().settingsController()->save();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, u"Could not save cameras"_s);
    EXPECT_NE(access().settingsController(), nullptr) << "the window stays open";
    access().settingsController()->cancel();
    EXPECT_EQ(camerasInUse(), threeCameras());
    EXPECT_EQ(access().selectionGeneration(), 0);
}

TEST_F(CameraSettingsTest, ListThatWasChangedElsewhereIsReplacedOnRequestOnly) {
    launchAndPlay(threeCameras());
    const CameraList others{threeCameras().at(2)};
    home.saveCameras(others);
    const CameraList own{threeCameras().at(1)};
    const auto refused = delegate->applySavedCameras(own);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), StoreError(CameraConfigurationError::changedElsewhere));
    EXPECT_EQ(camerasInUse(), threeCameras());
    EXPECT_EQ(*home.store().load(), others);
    ASSERT_TRUE(delegate->applySavedCameras(own, ChangedList::replace));
    EXPECT_EQ(camerasInUse(), own);
    EXPECT_EQ(*home.store().load(), own);
}

TEST_F(CameraSettingsTest, ReloadShowsAndPlaysTheListThatWasStoredElsewhere) {
    launchAndPlay(threeCameras());
    open();
    const CameraList others{{u"New"_s, u"rtsp://u:n3wsecret@new.example/"_s}, threeCameras().at(0)};
    home.saveCameras(others);
    mpv.forgetCalls();
    alerts.setAnswer(0); // Reload
    access().settingsController()->save();
    ASSERT_EQ(alerts.shown().size(), 1);
    ASSERT_NE(access().settingsController(), nullptr) << "the window stays open";
    EXPECT_EQ(access().settingsController()->draftCameras(), others);
    EXPECT_EQ(camerasInUse(), others);
    EXPECT_EQ(cameraPicker()->indexOfSelectedItem(), 1) << "the camera that was shown";
    EXPECT_EQ(storedSelection(), 1);
    EXPECT_EQ(loads(threeCameras().at(0).url), 1U);
    EXPECT_EQ(*home.store().load(), others);
    LumvikLog::playback().error(u"the engine says n3wsecret"_s);
    EXPECT_FALSE(errors().join(u'\n').contains(u"n3wsecret"_s));
}

TEST_F(CameraSettingsTest, ReloadWithoutAListChangesNothing) {
    launchAndPlay(threeCameras());
    ASSERT_TRUE(QFile::remove(home.camerasFile()));
    const auto reloaded = delegate->reloadCameras();
    ASSERT_FALSE(reloaded);
    EXPECT_EQ(reloaded.error(), StoreError(CameraConfigurationError::noCameras));
    EXPECT_EQ(camerasInUse(), threeCameras());
    EXPECT_EQ(access().selectionGeneration(), 0);
}

TEST_F(CameraSettingsTest, AddressesOfASavedListStayOutOfTheLog) {
    launchAndPlay(threeCameras());
    ASSERT_TRUE(delegate->applySavedCameras({{u"New"_s, u"rtsp://u:n3wsecret@new.example/"_s}}));
    LumvikLog::playback().error(u"the engine says n3wsecret"_s);
    EXPECT_FALSE(errors().join(u'\n').contains(u"n3wsecret"_s));
}

TEST_F(CameraSettingsTest, UpperCaseSchemeIsStoredAsTypedAndLoadedInLowerCase) {
    launchAndPlay(threeCameras());
    const CameraList typed{{u"New"_s, u"RTSP://New.example/Path"_s}};
    ASSERT_TRUE(delegate->applySavedCameras(typed));
    EXPECT_EQ(loads(u"rtsp://New.example/Path"_s), 1U);
    EXPECT_EQ(home.store().load().value_or(CameraList()), typed);
}

TEST_F(CameraSettingsTest, ControlWClosesTheEditorAndNotTheViewer) {
    launch(threeCameras());
    open();
    const QPointer<CameraSettingsWindow> editorWindow = &editor();
    QTest::keyClick(editorWindow, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(access().settingsController(), nullptr);
    // A second key press may still be delivered to the window that has just closed.
    QKeyEvent another(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendEvent(editorWindow, &another);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(terminations, 0);
    queue.runPending();
    EXPECT_EQ(editorWindow, nullptr) << "the editor is destroyed";
}

TEST_F(CameraSettingsTest, MainMenuKeysWorkInTheEditorExceptFullScreen) {
    launch(threeCameras());
    open();
    QTest::keyClick(&editor(), Qt::Key_F11);
    QTest::keyClick(&editor(), Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_NE(window().visibility(), QWindow::FullScreen);
    QTest::keyClick(&editor(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(terminations, 1);
}

TEST_F(CameraSettingsTest, EditorClosedDuringItsOwnAlertLivesUntilTheAlertEnds) {
    launch(threeCameras());
    open();
    CameraSettingsController *closing = access().settingsController().get();
    const QPointer<CameraSettingsController> watched = closing;
    alerts.setWhileOpen([&] {
        QEventLoop loop; // a modal alert runs an event loop
        queue.async([&] { closing->close(); });
        queue.async([&] { loop.quit(); });
        QTimer::singleShot(0, [this] { queue.runPending(); });
        loop.exec();
        EXPECT_EQ(access().settingsController(), nullptr);
        EXPECT_FALSE(watched.isNull());
    });
    const_cast<CameraListModel *>(
        qobject_cast<const CameraListModel *>(editor().tableView().model()))
        ->setCameras({{u""_s, u"rtsp://a/"_s}});
    closing->save();
    EXPECT_EQ(alerts.shown().size(), 1);
    delegate->showCameraSettings();
    EXPECT_TRUE(editor().isVisible()) << "another editor can be opened";
}

TEST_F(CameraSettingsTest, LinkInTheFooterOpensTheWebsite) {
    launch(threeCameras());
    open();
    editor().openUrl(QUrl(u"https://maker.example/"_s));
    EXPECT_EQ(openedUrls, QList<QUrl>{QUrl(u"https://maker.example/"_s)});
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST_F(CameraSettingsTest, AddressThatNoProgramOpensIsShownForCopying) {
    launch(threeCameras());
    open();
    urlsCanBeOpened = false;
    editor().openUrl(QUrl(u"https://maker.example/"_s));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_TRUE(alerts.shown().first().informativeText.contains(u"https://maker.example/"_s));
}

TEST_F(CameraSettingsTest, EditorDoesNotOpenWhileTheViewerCloses) {
    launch(threeCameras());
    delegate->closeCameraViewer();
    delegate->showCameraSettings();
    EXPECT_EQ(access().settingsController(), nullptr);
}

} // namespace
} // namespace lumvik::test
