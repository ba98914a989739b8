#include "ControllerFixture.h"

namespace lumvik::test {
namespace {

using testing::ElementsAre;

class CameraLinkTest : public ControllerFixture {
  protected:
    CameraLinkTest() {
        cameraLinks.areEnabled = true;
        // The events are recorded among the calls to the engine, to compare their order.
        cameraLinks.eventHandler = [this](const std::string &event) {
            m_callsBefore[event] = static_cast<std::ptrdiff_t>(mpv.texts().size());
        };
    }
    ~CameraLinkTest() override { cameraLinks.eventHandler = nullptr; }

    /// How many calls to the engine there were when `event` happened.
    [[nodiscard]] std::ptrdiff_t callsBefore(const std::string &event) {
        EXPECT_TRUE(m_callsBefore.count(event) > 0) << event;
        return m_callsBefore[event];
    }

  private:
    std::map<std::string, std::ptrdiff_t> m_callsBefore;
};

TEST_F(CameraLinkTest, EngineGetsTheAddressOfTheLink) {
    launchAndPlay(threeCameras());
    EXPECT_THAT(cameraLinks.events, ElementsAre("open 1 rtsp://camera.example/front"));
    EXPECT_GE(mpv.position("mpv_command(core 1, loadfile, rtsp://127.0.0.1:4000/1, replace)"), 0);
    for (const std::string &call : mpv.texts())
        EXPECT_EQ(call.find("camera.example"), std::string::npos) << call;
}

TEST_F(CameraLinkTest, EngineConnectsItselfIfNoLinkCanBeOpened) {
    cameraLinks.areEnabled = false;
    launchAndPlay(threeCameras());
    EXPECT_GE(mpv.position("mpv_command(core 1, loadfile, "
                           "rtsp://viewer:s3cret%40word@camera.example/front, replace)"),
              0);
}

// Otherwise the engine would report the end of the previous stream.
TEST_F(CameraLinkTest, PreviousLinkIsClosedAfterTheNextLoad) {
    launchAndPlay(threeCameras());
    delegate->selectCamera(1);
    EXPECT_THAT(cameraLinks.events, ElementsAre("open 1 rtsp://camera.example/front",
                                                "open 2 rtsp://camera.example/yard", "destroy 1"));
    EXPECT_GT(callsBefore("destroy 1"),
              mpv.position("mpv_command(core 1, loadfile, rtsp://127.0.0.1:4000/2, replace)"));
}

TEST_F(CameraLinkTest, LinkIsClosedBeforeThePlayerIsDestroyed) {
    launchAndPlay(threeCameras());
    delegate->stopPlayerEngine();
    EXPECT_THAT(cameraLinks.events,
                ElementsAre("open 1 rtsp://camera.example/front", "close 1", "destroy 1"));
    EXPECT_LE(callsBefore("close 1"), mpv.position("mpv_terminate_destroy(core 1"));
}

TEST_F(CameraLinkTest, QuittingWaitsForTheEndOfTheSession) {
    launchAndPlay(threeCameras());
    delegate->applicationWillTerminate();
    EXPECT_THAT(cameraLinks.events, ElementsAre("open 1 rtsp://camera.example/front", "close 1",
                                                "wait 1", "destroy 1"));
}

TEST_F(CameraLinkTest, SleepWaitsForTheEndOfTheSession) {
    launchAndPlay(threeCameras());
    delegate->systemWillSleep();
    EXPECT_THAT(cameraLinks.events, ElementsAre("open 1 rtsp://camera.example/front", "close 1",
                                                "wait 1", "destroy 1"));
}

// Pictures that are old and move would look live.
TEST_F(CameraLinkTest, PicturesAreNotShownWhileTheEngineIsBehind) {
    launchAndPlay(threeCameras());
    videoHost()->expectPicture();
    cameraLinks.report({LinkFact::Kind::PictureIsLate});
    queue.runPending();
    EXPECT_FALSE(videoHost()->expectsPicture());
    cameraLinks.report({LinkFact::Kind::PictureIsInTime});
    queue.runPending();
    EXPECT_TRUE(videoHost()->expectsPicture());
}

// A frame of the old stream would cancel the attempt.
TEST_F(CameraLinkTest, PictureStaysHiddenWhileAnotherAttemptIsScheduled) {
    launchAndPlay(threeCameras());
    videoHost()->forgetPicture();
    delegate->schedulePlaybackRecovery({.reason = u"decoding fell behind"_s});
    ASSERT_EQ(access().playbackState(), PlaybackSupervisorState::backingOff);
    cameraLinks.report({LinkFact::Kind::PictureIsLate});
    cameraLinks.report({LinkFact::Kind::PictureIsInTime});
    queue.advance(0);
    EXPECT_FALSE(videoHost()->expectsPicture());
}

TEST_F(CameraLinkTest, FactsAboutAnEarlierLoadAreIgnored) {
    launchAndPlay(threeCameras());
    const LinkFactHandler earlier = cameraLinks.report;
    delegate->selectCamera(1);
    queue.runPending();
    videoHost()->expectPicture();
    earlier({LinkFact::Kind::PictureIsLate});
    queue.runPending();
    EXPECT_TRUE(videoHost()->expectsPicture());
}

TEST_F(CameraLinkTest, CameraThatRefusesTcpIsLoadedOverUdp) {
    launchAndPlay(threeCameras());
    const auto toUdp = [this] {
        return mpv.position("mpv_set_property_string(core 1, rtsp-transport, udp)");
    };
    EXPECT_EQ(toUdp(), -1);
    cameraLinks.report({.kind = LinkFact::Kind::Answered, .method = "SETUP", .status = 461});
    queue.advance(2);
    EXPECT_GE(toUdp(), 0);
    EXPECT_GT(mpv.position("mpv_command(core 1, loadfile, "
                           "rtsp://viewer:s3cret%40word@camera.example/front, replace)"),
              toUdp());

    // Facts about the refused attempt that arrive late.
    cameraLinks.report({LinkFact::Kind::PictureIsLate});
    videoHost()->expectPicture();
    queue.runPending();
    EXPECT_TRUE(videoHost()->expectsPicture());

    delegate->selectCamera(1);
    queue.runPending();
    EXPECT_THAT(cameraLinks.events, ElementsAre("open 1 rtsp://camera.example/front", "destroy 1",
                                                "open 2 rtsp://camera.example/yard"));
    EXPECT_GT(mpv.position("mpv_set_property_string(core 1, rtsp-transport, tcp)"), toUdp());
}

class RefusedAddressTest : public CameraLinkTest,
                           public testing::WithParamInterface<const char *> {};

TEST_P(RefusedAddressTest, NeverReachesTheEngine) {
    launchAndPlay({{u"Front"_s, QString::fromUtf8(GetParam())},
                   {u"Yard"_s, u"rtsp://camera.example/yard"_s}});
    queue.advance(3600);
    EXPECT_THAT(cameraLinks.events, ElementsAre());
    EXPECT_EQ(mpv.position("mpv_command(core 1, loadfile"), -1);
    EXPECT_EQ(playerGeneration(), 1) << "Another attempt cannot succeed.";
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().last().informativeText, u"Could not open Front."_s);

    delegate->selectCamera(1);
    queue.runPending();
    EXPECT_THAT(cameraLinks.events, ElementsAre("open 1 rtsp://camera.example/yard"));
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::starting);
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddressTest,
                         testing::Values("file:///etc/passwd", "edl://!no_clip",
                                         "av://lavfi:testsrc", "http://camera.example/live",
                                         "rtsp://", "rtsp://camera:0/live"));

} // namespace
} // namespace lumvik::test
