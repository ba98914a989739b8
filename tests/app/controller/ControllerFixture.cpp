#include "ControllerFixture.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

namespace lumvik::test {

namespace {

// This variable must be set before the application object is created. Without the variable, Qt's
// offscreen platform offers GLX, and the program takes it for X11.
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
    // The graphics API is set once for the whole process, because it cannot change after the first
    // window is created.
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
    delegate = std::make_unique<AppDelegate>(AppEnvironment{
        .mainQueue = queue,
        .userDefaults = home.userDefaults(),
        .store = home.store(),
        .alerts = alerts,
        .filePanels = filePanels,
        .sleepMonitor = sleepMonitor,
        .notifier = notifier,
        .screenInhibitor = screenInhibitor,
        .makeNetworkPathMonitor = [this] { return networkPath.makeMonitor(); },
        .makeConnection = network.factory(),
        .openCameraLink = cameraLinks.factory(),
        .random = [this] { return random; },
        .limitTimeToExit = [this] { ++exitLimits; },
        .playerHasLoaded = [this] { ++loadedPlayers; },
        .terminate = [this] { ++terminations; },
        .restartWithSoftwareRenderer =
            [this] {
                rendererRestarts += canRestartWithSoftwareRenderer ? 1 : 0;
                return canRestartWithSoftwareRenderer;
            },
        .openUrl =
            [this](const QUrl &address, const std::function<void()> &failed) {
                openedUrls.append(address);
                if (!urlsCanBeOpened)
                    failed();
            },
        .makeUpdateService = [this] { return updates.makeChecker(); },
        .makeCameraSearch =
            [this] {
                // A search that leaves this machine alone.
                return std::make_unique<CameraSearch>(
                    queue,
                    CameraSearchOptions{.interfaces = CameraSearchOptions::Interfaces::loopback});
            },
        .autostart = AutostartEntry(autostartFolder, u"/usr/bin/lumvik"_s),
        .picturesFolder = [this] { return home.path(u"Pictures"_s); },
        .currentDate = [this] { return currentDate(); },
        .decodingMachine = {cores, [this] { return decodingTimes; }},
        .installedVersion = installedVersion,
        .webHost = webHost,
        .feedbackAddress = feedbackAddress,
        .engineLogLevel = "warn"});
    delegate->applicationDidFinishLaunching();
}

QDateTime ControllerFixture::currentDate() const {
    return dateFollowsQueue ? date.addMSecs(static_cast<qint64>(queue.now() * 1000)) : date;
}

void ControllerFixture::startPlaying() {
    queue.runPending();
    EXPECT_TRUE(eventually([this] {
        queue.runPending();
        return playerGeneration() > 0;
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
    window().resize(size);
    // The resize event, and with it the new layout, arrives in a later turn of the event loop.
    EXPECT_TRUE(eventually([&] { return videoHost()->size() == QSizeF(size); }));
}

void ControllerFixture::reportVideo(std::int64_t width, std::int64_t height,
                                    std::int64_t rotation) {
    mpv.setProperty("video-params/w", width);
    mpv.setProperty("video-params/h", height);
    for (const char *name : {"video-params/rotate", "video-dec-params/rotate"})
        mpv.setProperty(name, rotation); // which of them is read depends on the renderer
    mpv.sendPropertyChange("video-params");
    queue.runPending();
}

void ControllerFixture::setPointerOverViewer(bool isOver) {
    // The controller ignores a pointer that enters while another application is active.
    if (isOver) {
        EXPECT_TRUE(eventually(
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    }
    delegate->viewerHoverChanged(isOver);
    delegate->updateViewerControls(false);
}

void ControllerFixture::failRecoveryAttempts(int count) {
    for (int attempt = 0; attempt < count; ++attempt) {
        delegate->schedulePlaybackRecovery({.reason = u"a test"_s});
        while (access().playbackRetry() != nullptr)
            queue.advance(0.05);
    }
}

void ControllerFixture::whilePlaybackIsImpossible(
    const std::function<void(const char *why)> &check) {
    launchAndPlay(threeCameras());
    queue.runPending();
    window().performClose();
    check("closing");
    launchAndPlay(threeCameras());
    queue.runPending();
    sleepMonitor.sleep();
    check("sleeping");
    launchAndPlay(threeCameras());
    queue.runPending();
    networkPath.report({});
    queue.runPending();
    check("no path");
    launch(CameraList());
    queue.runPending();
    check("no camera");
}

void ControllerFixture::loseGraphics() {
    Q_EMIT window().sceneGraphInvalidated();
    queue.runPending();
}

void ControllerFixture::restoreGraphics() {
    Q_EMIT window().sceneGraphInitialized();
    queue.runPending();
}

ViewerWindow *ControllerFixture::findWindow() {
    for (QWindow *each : QGuiApplication::allWindows()) {
        if (auto *viewer = dynamic_cast<ViewerWindow *>(each))
            return viewer;
    }
    return nullptr;
}

ViewerWindow &ControllerFixture::window() {
    ViewerWindow *viewer = findWindow();
    if (viewer == nullptr)
        qFatal("There is no viewer window.");
    return *viewer;
}

QList<QMenu *> ControllerFixture::menus() {
    QList<QMenu *> menus;
    for (const MainMenuTitle *title : mainMenuStrip()->titles())
        menus.append(title->popUp());
    return menus;
}

QAction *ControllerFixture::menuItem(const QString &title) {
    for (const QMenu *menu : menus()) {
        for (QAction *item : menu->actions()) {
            if (item->text() == title)
                return item;
        }
    }
    return nullptr;
}

QStringList ControllerFixture::cameraNames() {
    QStringList names;
    for (const QAction *item : cameraPicker()->menu().actions())
        names.append(item->text());
    return names;
}

std::int64_t ControllerFixture::playerGeneration() const {
    const QString beginning = u"Starting video engine generation "_s;
    const QList<LoggedLine> lines = log.lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->text.startsWith(beginning))
            return line->text.sliced(beginning.size()).chopped(1).toLongLong();
        if (line->text == u"Lumvik is launching."_s)
            break;
    }
    return 0;
}

bool ControllerFixture::probeIsUnderWay() const {
    return !network.connections.empty() && network.connections.back()->isStarted &&
           !network.connections.back()->isCancelled;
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
