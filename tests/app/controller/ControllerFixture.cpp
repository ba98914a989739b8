#include "ControllerFixture.h"

#include <QQuickWindow>
#include <QTest>

#include <utility>

namespace lumvik::test {

namespace {

// Set before the application object is made: with it the platform without a display does not pass
// for X11.
const bool avoidsX11 = qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");

} // namespace

ControllerFixture::~ControllerFixture() {
    if (!delegate)
        return;
    delegate->stopPlayerEngine();
    EXPECT_TRUE(delegate->finishPlayers(std::chrono::seconds(20)));
}

void ControllerFixture::SetUpTestSuite() {
    ASSERT_TRUE(avoidsX11);
    // Once for the whole program: it cannot be changed after the first window.
    static const bool drawsBySoftware = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    ASSERT_TRUE(drawsBySoftware);
}

void ControllerFixture::launch(const CameraList &cameras) {
    home.saveCameras(cameras);
    launch();
}

void ControllerFixture::launch() {
    delegate = std::make_unique<AppDelegate>(
        AppEnvironment{.mainQueue = queue,
                       .userDefaults = home.userDefaults(),
                       .store = home.store(),
                       .alerts = alerts,
                       .filePanels = filePanels,
                       .sleepMonitor = sleepMonitor,
                       .makeNetworkPathMonitor = [this] { return networkPath.makeMonitor(); },
                       .makeConnection = network.factory(),
                       .random = [this] { return random; },
                       .limitTimeToExit = [this] { ++exitLimits; },
                       .playerHasLoaded = [this] { ++loadedPlayers; },
                       .terminate = [this] { ++terminations; },
                       .openUrl =
                           [this](const QUrl &address, const std::function<void()> &failed) {
                               openedUrls.append(address);
                               if (!urlsCanBeOpened)
                                   failed();
                           },
                       .makeUpdateService = [this] { return updates.makeChecker(); },
                       .currentDate = [this] { return date; },
                       .installedVersion = installedVersion,
                       .webHost = webHost,
                       .feedbackAddress = feedbackAddress,
                       .engineLogLevel = "warn"});
    delegate->applicationDidFinishLaunching();
}

void ControllerFixture::startPlaying() {
    queue.runPending();
    EXPECT_TRUE(eventually([this] {
        queue.runPending();
        return access().playerGeneration() > 0;
    }));
}

void ControllerFixture::launchAndPlay(const CameraList &cameras) {
    launch(cameras);
    startPlaying();
}

bool ControllerFixture::eventually(const std::function<bool()> &predicate) {
    return QTest::qWaitFor(predicate, 10000);
}

void ControllerFixture::resizeWindow(const QSize &size) {
    access().window()->resize(size);
    // The event arrives in a later turn, and with it the layout.
    EXPECT_TRUE(eventually([&] { return access().videoHost()->size() == QSizeF(size); }));
}

void ControllerFixture::reportVideo(std::int64_t width, std::int64_t height,
                                    std::int64_t rotation) {
    mpv.setProperty("video-params/w", width);
    mpv.setProperty("video-params/h", height);
    mpv.setProperty("video-params/rotate", rotation);
    mpv.sendPropertyChange("video-params");
    queue.runPending();
}

void ControllerFixture::whilePlaybackIsBarred(const std::function<void(const char *why)> &check) {
    access().isClosingViewer() = true;
    check("closing");
    access().isClosingViewer() = false;
    access().systemIsSleeping() = true;
    check("sleeping");
    access().systemIsSleeping() = false;
    access().networkPathIsSatisfied() = false;
    check("no path");
    access().networkPathIsSatisfied() = true;
    const CameraList cameras = std::exchange(access().cameras(), {});
    check("no camera");
    access().cameras() = cameras;
}

QStringList ControllerFixture::errors() const {
    QStringList errors;
    for (const LoggedLine &line : log.lines()) {
        if (line.level == LogLevel::error)
            errors.append(line.text);
    }
    return errors;
}

CameraList threeCameras() {
    return {{u"Front door"_s, u"rtsp://viewer:s3cret%40word@camera.example/front"_s},
            {u"Yard"_s, u"rtsp://camera.example/yard"_s},
            {u"Garage"_s, u"rtsp://camera.example/garage"_s}};
}

} // namespace lumvik::test
