#include "ControllerFixture.h"

#include <QTest>

#include <clocale>

namespace lumvik::test {
namespace {

using testing::ElementsAre;

class PlayerTest : public ControllerFixture {};

/// Expects that there is no player, as after a failed start.
#define EXPECT_NO_PLAYER()                                                                         \
    EXPECT_EQ(mpv.liveCores(), 0);                                                                 \
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::stopped);                         \
    EXPECT_EQ(mpv.liveCores(), 0);                                                                 \
    EXPECT_EQ(mpv.liveClients(), 0);                                                               \
    EXPECT_EQ(mpv.liveRenderers(), 0)

std::vector<std::string> settings(const FakeMpv &mpv, const std::string &function) {
    std::vector<std::string> settings;
    for (const MpvCall &call : mpv.callsTo(function))
        settings.push_back(call.arguments.at(0) + "=" + call.arguments.at(1));
    return settings;
}

TEST_F(PlayerTest, SetsNineteenOptionsInOrder) {
    launchAndPlay(threeCameras());
    EXPECT_THAT(settings(mpv, "mpv_set_option_string"),
                ElementsAre("config=no", "load-scripts=no", "load-stats-overlay=no",
                            "load-osd-console=no", "load-auto-profiles=no", "ytdl=no", "osc=no",
                            "input-default-bindings=no", "input-vo-keyboard=no", "audio=no",
                            "hwdec=auto-safe", "vo=libmpv", "keepaspect=yes", "panscan=1.0",
                            "keep-open=yes", "rtsp-transport=tcp", "cache=no",
                            "demuxer-lavf-probe-info=no", "demuxer-lavf-analyzeduration=0.2"));
}

TEST_F(PlayerTest, SetsTheLivePropertiesAfterInitialisation) {
    launchAndPlay(threeCameras());
    EXPECT_THAT(settings(mpv, "mpv_set_property_string"),
                ElementsAre("cache-pause=no", "vd-lavc-threads=1", "untimed=yes",
                            "video-latency-hacks=yes", "keep-open-pause=no",
                            "demuxer-readahead-secs=0.600000",
                            "demuxer-lavf-o=allowed_media_types=video,protocol_whitelist=%16%rtsp,"
                            "tcp,rtp,udp",
                            "video-rotate=no", "vd-lavc-threads=1"))
        << "windows without a display are drawn without OpenGL; the last property belongs to the "
           "load";
}

TEST_F(PlayerTest, CreatesConfiguresInitialisesAttachesAndLoadsInThisOrder) {
    launchAndPlay(threeCameras());
    const std::vector<std::string> steps{
        "mpv_create(library)",
        "mpv_set_option_string(core 1, config",
        "mpv_set_option_string(core 1, demuxer-lavf-analyzeduration",
        "mpv_initialize(core 1)",
        "mpv_set_property_string(core 1, cache-pause",
        "mpv_render_context_create(core 1, sw",
        "mpv_render_context_set_update_callback(renderer 1, a callback)",
        "mpv_command(core 1, loadfile",
    };
    std::ptrdiff_t before = -1;
    for (const std::string &step : steps) {
        EXPECT_GT(mpv.position(step), before) << step;
        before = mpv.position(step);
    }
    // Apart from the calls of the observer, only options are set between creation and
    // initialisation.
    for (std::ptrdiff_t index = 1; index < mpv.position("mpv_initialize"); ++index) {
        const MpvCall call = mpv.calls().at(static_cast<std::size_t>(index));
        EXPECT_TRUE(call.function == "mpv_set_option_string" ||
                    call.function == "mpv_create_client" || call.object == "client 1 of core 1")
            << call.text();
    }
}

TEST_F(PlayerTest, IgnoresRejectedOptionsAndProperties) {
    mpv.setSettingResult(-5);
    launchAndPlay(threeCameras());
    EXPECT_EQ(mpv.liveCores(), 1);
    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_EQ(mpv.callsTo("mpv_set_option_string").size(), 19U);
}

TEST_F(PlayerTest, DeliversTheEventsOfTheNewPlayer) {
    launchAndPlay(threeCameras());
    mpv.sendEvent(MPV_EVENT_FILE_LOADED);
    EXPECT_TRUE(runUntil([&] {
        return playbackLog().contains(u"mpv loaded stream headers and began decoding."_s);
    }));
}

TEST_F(PlayerTest, LogsTheGenerationAndTheLoadWithoutTheAddress) {
    launchAndPlay(threeCameras());
    EXPECT_EQ(log.lines(u"playback"_s),
              (QList<LoggedLine>{
                  {LogLevel::standard, u"playback"_s, u"Starting video engine generation 1."_s},
                  {LogLevel::standard, u"playback"_s,
                   u"Loading camera index 0 for selection generation 0."_s},
              }));
}

TEST_F(PlayerTest, StartsAfterQtHasSetTheLocale) {
    launch(threeCameras());
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C.UTF-8"), nullptr); // Qt also sets the locale
    startPlaying();
    EXPECT_EQ(mpv.liveCores(), 1) << "the engine refuses every locale except C";
}

TEST_F(PlayerTest, DoesNothingWithoutCameras) {
    launch(CameraList());
    delegate->startPlayer();
    queue.runPending();
    EXPECT_TRUE(mpv.calls().empty());
    EXPECT_EQ(playerGeneration(), 0);
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::stopped);
}

TEST_F(PlayerTest, DoesNothingWhileAPlayerExists) {
    launchAndPlay(threeCameras());
    const std::vector<std::string> calls = mpv.texts();
    delegate->startPlayer();
    EXPECT_EQ(mpv.liveCores(), 1);
    EXPECT_EQ(playerGeneration(), 1);
    EXPECT_EQ(mpv.texts(), calls);
}

// ---- Starts that fail ----

TEST_F(PlayerTest, FailedCreationShowsAnAlertAndLeavesNoPlayer) {
    mpv.setCreateFails(true);
    launchAndPlay(threeCameras());
    EXPECT_NO_PLAYER();
    queue.runPending();
    alerts.clear();
    delegate->startPlayer();
    EXPECT_TRUE(alerts.shown().isEmpty()) << "the alert is shown in a later turn of the event loop";
    queue.runPending();
    EXPECT_EQ(alerts.texts(), QStringList(u"Lumvik could not start its video engine."_s));
    EXPECT_EQ(alerts.shown().first().messageText, u"Lumvik"_s);
    EXPECT_EQ(alerts.shown().first().buttons, QStringList(u"OK"_s));
    EXPECT_EQ(alerts.shown().first().style, Alert::Style::warning);
    EXPECT_EQ(mpv.position("mpv_set_option_string"), -1);
}

TEST_F(PlayerTest, FailedInitialisationShowsAnAlertAndDestroysTheHandle) {
    mpv.setInitializeResult(-18);
    launchAndPlay(threeCameras());
    queue.runPending();
    EXPECT_NO_PLAYER();
    EXPECT_EQ(alerts.texts(), QStringList(u"Lumvik could not initialize its video engine."_s));
    EXPECT_EQ(mpv.texts().back(), "mpv_terminate_destroy(core 1)");
    EXPECT_EQ(mpv.position("mpv_set_property_string"), -1);
    EXPECT_EQ(mpv.position("mpv_render_context_create"), -1);
}

TEST_F(PlayerTest, FailedRendererShowsAnAlertAndDestroysTheHandle) {
    mpv.setRenderContextCreateResult(-19);
    launchAndPlay(threeCameras());
    queue.runPending();
    EXPECT_NO_PLAYER();
    EXPECT_EQ(alerts.texts(), QStringList(u"Lumvik could not attach video to its window."_s));
    EXPECT_EQ(mpv.texts().back(), "mpv_terminate_destroy(core 1)");
    EXPECT_EQ(mpv.position("mpv_command"), -1);
}

TEST_F(PlayerTest, FailedOpenGLRendererRestartsTheProgramWithoutOpenGL) {
    canRestartWithSoftwareRenderer = true;
    mpv.setRenderContextCreateResult(-19);
    launchAndPlay(threeCameras());
    queue.runPending();
    EXPECT_NO_PLAYER();
    EXPECT_EQ(rendererRestarts, 1);
    EXPECT_TRUE(alerts.texts().isEmpty());
    EXPECT_EQ(mpv.texts().back(), "mpv_terminate_destroy(core 1)");
    EXPECT_EQ(mpv.position("mpv_command"), -1);
}

TEST_F(PlayerTest, EveryStartTakesANewGeneration) {
    mpv.setCreateFails(true);
    launchAndPlay(threeCameras());
    EXPECT_EQ(playerGeneration(), 1);
    mpv.setCreateFails(false);
    mpv.setInitializeResult(-18);
    delegate->startPlayer();
    EXPECT_EQ(playerGeneration(), 2);
    mpv.setInitializeResult(0);
    delegate->startPlayer();
    EXPECT_EQ(playerGeneration(), 3);
    EXPECT_EQ(mpv.liveCores(), 1);
    EXPECT_TRUE(playbackLog().contains(u"Starting video engine generation 3."_s));
}

TEST_F(PlayerTest, ExhaustedGenerationsTerminateTheProcess) {
    launch(threeCameras());
    access().playerGeneration() = std::numeric_limits<std::int64_t>::max();
    EXPECT_DEATH(delegate->startPlayer(), "generations are used up");
}

// ---- Stopping ----

TEST_F(PlayerTest, StopsThePumpThenFreesTheRendererThenTheCore) {
    mpv.setWaitsNeverTimeOut();
    launchAndPlay(threeCameras());
    mpv.forgetCalls();
    delegate->stopPlayerEngine();
    const std::vector<std::string> steps{"mpv_wakeup(core 1)",
                                         "mpv_render_context_free(renderer 1)",
                                         "mpv_terminate_destroy(core 1)"};
    std::ptrdiff_t before = -1;
    for (const std::string &step : steps) {
        EXPECT_GT(mpv.position(step), before) << step;
        before = mpv.position(step);
    }
    EXPECT_NO_PLAYER();
}

TEST_F(PlayerTest, FrameReportedAfterTheStopIsIgnored) {
    launchAndPlay(threeCameras());
    mpv.announceFrame(); // posts to the main thread
    delegate->stopPlayerEngine();
    queue.runPending();
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::stopped);
    EXPECT_EQ(access().lastFrameRenderedAt(), std::nullopt);
    delegate->recordRenderedFrame(
        playerGeneration()); // a report that the view made before the stop
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::stopped);
    EXPECT_EQ(access().lastFrameRenderedAt(), std::nullopt);
}

TEST_F(PlayerTest, StoppingTwiceIsHarmless) {
    launchAndPlay(threeCameras());
    delegate->stopPlayerEngine();
    const std::vector<std::string> calls = mpv.texts();
    delegate->systemWillSleep();
    ASSERT_EQ(access().playbackState(), PlaybackSupervisorState::suspended);
    delegate->stopPlayerEngine();
    EXPECT_EQ(mpv.texts(), calls);
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::stopped);
}

TEST_F(PlayerTest, StartsAgainAfterItWasStopped) {
    launchAndPlay(threeCameras());
    delegate->stopPlayerEngine();
    delegate->startPlayer();
    EXPECT_EQ(mpv.liveCores(), 1);
    EXPECT_EQ(playerGeneration(), 2);
    EXPECT_GE(mpv.position("mpv_command(core 2, loadfile"), 0);
}

// ---- Loading ----

TEST_F(PlayerTest, LoadReplacesTheAddressOfThePreviousCamera) {
    launchAndPlay(threeCameras());
    delegate->loadCamera(1);
    const std::vector<MpvCall> commands = mpv.callsTo("mpv_command");
    ASSERT_EQ(commands.size(), 2U);
    EXPECT_THAT(
        commands.at(0).arguments,
        ElementsAre("loadfile", "rtsp://viewer:s3cret%40word@camera.example/front", "replace"));
    EXPECT_THAT(commands.at(1).arguments,
                ElementsAre("loadfile", "rtsp://camera.example/yard", "replace"));
}

TEST_F(PlayerTest, LoadResetsTheStateOfThePreviousStream) {
    launchAndPlay(threeCameras());
    delegate->selectCamera(1);
    delegate->handlePlaybackEngineEvent(PlaybackEngineEvents::StartFile{}, 1);
    reportVideo(1500, 1000);
    delegate->recordRenderedFrame(1);
    ASSERT_EQ(access().sourceVideoGeometry(), (VideoSourceGeometry{1500, 1000, 0}));
    queue.advance(7);
    delegate->loadCamera(2);
    EXPECT_EQ(playbackLog().last(), u"Loading camera index 2 for selection generation 1."_s);
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::starting);
    EXPECT_EQ(access().lastFrameRenderedAt(), std::nullopt);
    EXPECT_EQ(access().sourceVideoGeometry(), std::nullopt);
    // The watchdog waits eight seconds after the load for the first frame.
    queue.advance(7.9);
    EXPECT_EQ(access().playbackRetry(), nullptr);
    queue.advance(1.2);
    EXPECT_TRUE(playbackLog().last().endsWith(u"reason=no first video frame."_s));
    // After a load, the window takes the video's shape again even if that shape is unchanged.
    window().setContentAspectRatio({});
    delegate->handlePlaybackEngineEvent(PlaybackEngineEvents::StartFile{}, 1);
    reportVideo(1500, 1000);
    EXPECT_EQ(window().contentAspectRatio(), (ContentAspectRatio{1500, 1000}));
}

TEST_F(PlayerTest, LoadOutsideTheListOrWithoutAPlayerDoesNothing) {
    launchAndPlay(threeCameras());
    const qsizetype lines = log.lines().size();
    queue.advance(5);
    delegate->loadCamera(-1);
    delegate->loadCamera(3);
    EXPECT_EQ(log.lines().size(), lines);
    queue.advance(3.2);
    EXPECT_TRUE(playbackLog().last().endsWith(u"reason=no first video frame."_s))
        << "the deadline of the first load is unchanged";
    const qsizetype linesOfPlayer = log.lines().size();
    delegate->stopPlayerEngine();
    delegate->loadCamera(0);
    EXPECT_EQ(mpv.callsTo("mpv_command").size(), 1U);
    EXPECT_EQ(log.lines().size(), linesOfPlayer);
}

TEST_F(PlayerTest, RejectedLoadIsLoggedAndShownButKeepsThePlayer) {
    mpv.setCommandResult("loadfile", -12);
    launchAndPlay(threeCameras());
    queue.runPending();
    EXPECT_EQ(errors(), QStringList(u"mpv rejected the load command with error -12."_s));
    EXPECT_EQ(alerts.texts(), QStringList(u"Could not open Front door."_s));
    EXPECT_EQ(mpv.liveCores(), 1);
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::backingOff);
}

TEST_F(PlayerTest, NoAddressOrPasswordReachesTheLogOrAnAlert) {
    mpv.setCommandResult("loadfile", -12);
    launchAndPlay(threeCameras());
    mpv.sendLogMessage(MPV_LOG_LEVEL_ERROR, "stream",
                       "Failed to open rtsp://viewer:s3cret%40word@camera.example/front.\n");
    mpv.sendLogMessage(MPV_LOG_LEVEL_ERROR, "ffmpeg",
                       "user viewer password s3cret@word rejected\n");
    delegate->selectCamera(1);
    queue.runPending();
    QStringList texts = alerts.texts();
    for (const LoggedLine &line : log.lines())
        texts.append(line.text);
    EXPECT_GE(texts.size(), 6);
    for (const QString &text : texts) {
        EXPECT_FALSE(text.contains(u"camera.example"_s)) << qPrintable(text);
        EXPECT_FALSE(text.contains(u"s3cret"_s)) << qPrintable(text);
    }
}

TEST_F(PlayerTest, PropertiesAreSetOnlyWhileThereIsAPlayer) {
    launch(threeCameras());
    delegate->setMPVProperty("pause", "yes");
    EXPECT_TRUE(mpv.calls().empty());
    startPlaying();
    mpv.setSettingResult(-5);
    delegate->setMPVProperty("pause", "yes");
    EXPECT_EQ(mpv.texts().back(), "mpv_set_property_string(core 1, pause, yes)");
}

// ---- The video's shape ----

class VideoShapeTest : public PlayerTest {
  protected:
    void SetUp() override {
        launchAndPlay(threeCameras());
        delegate->handlePlaybackEngineEvent(PlaybackEngineEvents::StartFile{}, 1);
    }
    [[nodiscard]] ContentAspectRatio shape() { return window().contentAspectRatio(); }
    /// Returns "1.0" if the picture fills the window, and "0" if it is fitted into it.
    [[nodiscard]] std::string lastPanscan() const {
        std::string value;
        for (const MpvCall &call : mpv.callsTo("mpv_set_property_string")) {
            if (call.arguments.at(0) == "panscan")
                value = call.arguments.at(1);
        }
        return value;
    }
};

TEST_F(VideoShapeTest, BecomesTheShapeOfTheWindow) {
    reportVideo(1600, 1200);
    EXPECT_EQ(shape(), (ContentAspectRatio{1600, 1200}));
    EXPECT_EQ(access().sourceVideoGeometry(), (VideoSourceGeometry{1600, 1200, 0}));
}

TEST_F(VideoShapeTest, WidthAndHeightAreSwappedByAQuarterTurn) {
    reportVideo(1920, 1080, 90);
    EXPECT_EQ(shape(), (ContentAspectRatio{1080, 1920}));
    EXPECT_EQ(access().sourceVideoGeometry(), (VideoSourceGeometry{1920, 1080, 90}));
    reportVideo(1920, 1080, 180);
    queue.advance(1);
    EXPECT_EQ(shape(), (ContentAspectRatio{1920, 1080}));
    reportVideo(1920, 1080, -90);
    queue.advance(1);
    EXPECT_EQ(shape(), (ContentAspectRatio{1080, 1920}));
    EXPECT_EQ(access().sourceVideoGeometry()->rotation, 270);
}

TEST_F(VideoShapeTest, MissingRotationCountsAsUpright) {
    mpv.setProperty("video-params/w", 1600);
    mpv.setProperty("video-params/h", 1200);
    mpv.sendPropertyChange("video-params");
    queue.runPending();
    EXPECT_EQ(shape(), (ContentAspectRatio{1600, 1200}));
    EXPECT_EQ(access().sourceVideoGeometry()->rotation, 0);
}

TEST_F(VideoShapeTest, MissingSizeChangesNothing) {
    const ContentAspectRatio before = shape();
    reportVideo(0, 1080);
    reportVideo(1920, 0);
    mpv.removeProperty("video-params/w");
    mpv.sendPropertyChange("video-params");
    queue.runPending();
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(access().sourceVideoGeometry(), std::nullopt);
}

TEST_F(VideoShapeTest, RatioOutsideTheBoundsIsRecordedButNotApplied) {
    const ContentAspectRatio before = shape();
    reportVideo(4500, 1000);
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(access().sourceVideoGeometry(), (VideoSourceGeometry{4500, 1000, 0}));
}

TEST_F(VideoShapeTest, AlmostEqualRatioIsNotAppliedAgain) {
    reportVideo(1600, 1000);
    reportVideo(16005, 10000);
    EXPECT_EQ(shape(), (ContentAspectRatio{1600, 1000}));
    EXPECT_EQ(access().sourceVideoGeometry(), (VideoSourceGeometry{16005, 10000, 0}));
    reportVideo(1602, 1000);
    queue.advance(1);
    EXPECT_EQ(shape(), (ContentAspectRatio{1602, 1000}));
}

TEST_F(VideoShapeTest, AnotherShapeIsFittedUntilItHasHeldForASecond) {
    reportVideo(1600, 900);
    reportVideo(1200, 900);
    EXPECT_EQ(lastPanscan(), "0") << "The whole picture is shown.";
    queue.advance(0.9);
    EXPECT_EQ(shape(), (ContentAspectRatio{1600, 900}));
    reportVideo(1200, 900); // repeated
    queue.advance(0.2);
    EXPECT_EQ(shape(), (ContentAspectRatio{1200, 900}));
    EXPECT_EQ(lastPanscan(), "1.0");
}

TEST_F(VideoShapeTest, ShapesThatDoNotHoldAreNotTakenOn) {
    reportVideo(1600, 900);
    for (int i = 0; i < 3; ++i) {
        reportVideo(1200, 900);
        queue.advance(0.8);
        reportVideo(900, 1200);
        queue.advance(0.8);
        EXPECT_EQ(shape(), (ContentAspectRatio{1600, 900}));
    }
    reportVideo(1600, 900);
    EXPECT_EQ(lastPanscan(), "1.0");
    queue.advance(2);
    EXPECT_EQ(shape(), (ContentAspectRatio{1600, 900}));
}

TEST_F(VideoShapeTest, FirstShapeOfEveryLoadIsTakenOnAtOnce) {
    reportVideo(1600, 900);
    reportVideo(1200, 900);
    delegate->loadCamera(0);
    delegate->handlePlaybackEngineEvent(PlaybackEngineEvents::StartFile{}, 1);
    reportVideo(900, 1200);
    EXPECT_EQ(shape(), (ContentAspectRatio{900, 1200}));
    queue.advance(2);
    EXPECT_EQ(shape(), (ContentAspectRatio{900, 1200}));
}

TEST_F(VideoShapeTest, IsIgnoredWhileTheViewerCloses) {
    reportVideo(1600, 1200);
    mpv.setProperty("video-params/w", 1000);
    mpv.setProperty("video-params/h", 1000);
    mpv.sendPropertyChange("video-params"); // posts to the main thread
    delegate->closeCameraViewer();
    queue.runPending();
    EXPECT_EQ(shape(), (ContentAspectRatio{1600, 1200}));
}

} // namespace
} // namespace lumvik::test
