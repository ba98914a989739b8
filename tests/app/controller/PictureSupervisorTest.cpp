#include "ControllerFixture.h"

namespace lumvik::test {

using Kind = LinkFact::Kind;

/// The controller with camera links, and what its window says.
class PictureSupervisorTest : public ControllerFixture {
  protected:
    PictureSupervisorTest() { cameraLinks.areEnabled = true; }

    template<typename Item>
    [[nodiscard]] static Item &item() {
        for (QQuickItem *each : window().contentItem()->childItems()) {
            if (auto *found = qobject_cast<Item *>(each))
                return *found;
        }
        qFatal("The window has no such item.");
    }
    [[nodiscard]] static QString pill() {
        return item<NoticePill>().isVisible() ? item<NoticePill>().text() : QString();
    }
    [[nodiscard]] static QStringList message() {
        const auto &message = item<NoticeMessage>();
        return message.isVisible() ? message.text().split(u'\n') : QStringList();
    }
    [[nodiscard]] static QString cause() { return message().value(1); }
    [[nodiscard]] static PictureCover &cover() { return item<PictureCover>(); }

    void report(const LinkFact &fact) {
        cameraLinks.report(fact);
        queue.runPending();
    }
    void showFrame() { delegate->recordRenderedFrame(playerGeneration()); }
    /// Shows 25 frames a second for `seconds`.
    void showFrames(double seconds) {
        for (int frame = 0; frame < seconds * 25; ++frame) {
            showFrame();
            queue.advance(0.04);
        }
    }
};

TEST_F(PictureSupervisorTest, WindowSaysNothingWhileThePictureIsLive) {
    launchAndPlay(threeCameras());
    showFrames(20);
    EXPECT_EQ(pill(), QString());
    EXPECT_EQ(message(), QStringList());
    EXPECT_FALSE(cover().isVisible());
    setPointerOverViewer(true);
    EXPECT_EQ(pill(), u"Live"_s);
    setPointerOverViewer(false);
    EXPECT_EQ(pill(), QString());
}

TEST_F(PictureSupervisorTest, StandingPictureIsMarkedThenDarkenedThenRemoved) {
    launchAndPlay(threeCameras());
    showFrame();
    queue.advance(1.4);
    EXPECT_EQ(pill(), QString());
    queue.advance(0.2);
    EXPECT_EQ(pill(), u"Not live · 1 s"_s);
    queue.advance(2);
    EXPECT_EQ(pill(), u"Not live · 3 s"_s);
    EXPECT_FALSE(cover().isDarkened());
    queue.advance(0.5);
    EXPECT_EQ(pill(), u"Not live · 4 s"_s);
    EXPECT_TRUE(cover().isDarkened());
    EXPECT_EQ(message(), QStringList());
    queue.advance(6);
    EXPECT_EQ(pill(), QString());
    EXPECT_FALSE(cover().isDarkened());
    EXPECT_EQ(message().value(0).left(32), u"No picture from Front door since"_s);
    showFrame();
    EXPECT_EQ(message(), QStringList());
}

TEST_F(PictureSupervisorTest, SlowCameraIsNotCalledStaleBetweenTwoPictures) {
    launchAndPlay(threeCameras());
    for (int frame = 0; frame < 10; ++frame) {
        showFrame();
        queue.advance(1);
        EXPECT_EQ(pill(), QString());
    }
    queue.advance(1.9);
    EXPECT_EQ(pill(), QString());
    queue.advance(0.2);
    EXPECT_EQ(pill(), u"Not live · 3 s"_s);
}

TEST_F(PictureSupervisorTest, LatePictureStaysMarkedUntilTheNextFrame) {
    launchAndPlay(threeCameras());
    showFrames(2);
    report({.kind = Kind::Measured, .measure = {.lateness = 4, .suspectedLateness = 4}});
    report({.kind = Kind::Measured, .measure = {}}); // the next picture has arrived
    queue.advance(0.05);
    EXPECT_EQ(pill(), u"Late by 4 s"_s);
    showFrame();
    queue.advance(0.2);
    EXPECT_EQ(pill(), QString());
}

TEST_F(PictureSupervisorTest, OldPictureThatArrivesTogetherWithAFreshOneIsMarked) {
    launchAndPlay(threeCameras());
    showFrames(2);
    queue.advance(3);
    EXPECT_NE(pill(), QString());
    report({.kind = Kind::Measured, .measure = {.largestLateness = 3}});
    showFrame();
    EXPECT_EQ(pill(), u"Late by 3 s"_s);
    showFrame();
    queue.advance(0.2);
    EXPECT_EQ(pill(), QString());
}

// The last frame stays on the screen until the new connection shows one.
TEST_F(PictureSupervisorTest, LatePictureStaysMarkedWhileTheConnectionIsReplaced) {
    launchAndPlay(threeCameras());
    showFrames(2);
    report({.kind = Kind::Measured, .measure = {.lateness = 4, .suspectedLateness = 4}});
    EXPECT_EQ(pill(), u"Late by 4 s"_s);
    delegate->loadCamera(0);
    queue.advance(0.1);
    EXPECT_NE(pill(), QString());
    report({.kind = Kind::Measured, .measure = {}});
    EXPECT_NE(pill(), QString());
    showFrame();
    EXPECT_EQ(pill(), QString());
}

TEST_F(PictureSupervisorTest, StartIsAnnouncedAfterASecond) {
    launchAndPlay(threeCameras());
    EXPECT_EQ(message(), QStringList());
    queue.advance(1.1);
    EXPECT_EQ(message(), QStringList(u"Connecting to Front door…"_s));
    showFrame();
    EXPECT_EQ(message(), QStringList());
}

TEST_F(PictureSupervisorTest, EachFactHasItsCause) {
    struct Case {
        LinkFact fact;
        QString cause;
    };
    const auto status = [](const char *method, int number) {
        return LinkFact{.kind = Kind::Answered, .method = method, .status = number};
    };
    const auto unconnected = [](ConnectionFailure failure) {
        return LinkFact{.kind = Kind::ConnectingFailed, .failure = failure};
    };
    for (const Case &each :
         {Case{{.kind = Kind::LoginRefused}, u"The camera refuses the user name or password."_s},
          Case{{.kind = Kind::DescribedNoVideo}, u"The stream has no video."_s},
          Case{{.kind = Kind::NotRtsp},
               u"What answers at camera.example:554 is not an RTSP camera."_s},
          Case{{.kind = Kind::RedirectRefused},
               u"The camera redirects to an address that Lumvik does not follow."_s},
          Case{{.kind = Kind::TooLarge},
               u"The camera sends more data at once than Lumvik accepts."_s},
          Case{status("DESCRIBE", 404), u"The camera has no stream at this path."_s},
          Case{status("PLAY", 453), u"The camera cannot serve another viewer now."_s},
          Case{status("DESCRIBE", 500), u"The camera answers with an error (500)."_s},
          Case{unconnected(ConnectionFailure::refused),
               u"camera.example refuses connections on port 554."_s},
          Case{unconnected(ConnectionFailure::unreachable), u"camera.example does not answer."_s},
          Case{unconnected(ConnectionFailure::nameNotFound),
               u"The name camera.example is not known."_s},
          Case{unconnected(ConnectionFailure::noNameServer),
               u"No name server answers for camera.example."_s}}) {
        launchAndPlay(threeCameras());
        report(each.fact);
        EXPECT_EQ(message().value(0), u"No picture from Front door"_s) << qPrintable(each.cause);
        EXPECT_EQ(cause(), each.cause);
        EXPECT_EQ(message().value(2), u"Trying now"_s);
    }
}

TEST_F(PictureSupervisorTest, RefusalOfTcpIsTheCauseOnceUdpHasFailed) {
    const LinkFact refusal{.kind = Kind::Answered, .method = "SETUP", .status = 461};
    launchAndPlay(threeCameras());
    report(refusal);
    EXPECT_EQ(message(), QStringList());
    queue.advance(2);
    ASSERT_EQ(cameraLinks.events.back(), "destroy 1") << "UDP is not tried";
    delegate->loadCamera(0); // as no picture has come
    ASSERT_EQ(cameraLinks.events.back(), "open 2 rtsp://camera.example/front");
    report(refusal);
    EXPECT_EQ(cause(), u"The camera does not send over TCP."_s);
}

TEST_F(PictureSupervisorTest, RefusedKeepAliveIsNoCause) {
    launchAndPlay(threeCameras());
    report({.kind = Kind::Answered, .method = "GET_PARAMETER", .status = 501});
    EXPECT_EQ(message(), QStringList());
}

TEST_F(PictureSupervisorTest, CauseOfSilenceDependsOnHowFarTheCameraCame) {
    struct Case {
        QList<Kind> facts;
        QString cause;
    };
    for (const Case &each :
         {Case{{}, u"camera.example does not answer."_s},
          Case{{Kind::Connected}, u"camera.example does not answer."_s},
          Case{{Kind::Connected, Kind::Answered}, u"The camera answers but sends no picture."_s},
          Case{{Kind::Connected, Kind::Answered, Kind::Described},
               u"The camera answers but sends no picture."_s},
          Case{{Kind::Connected, Kind::Answered, Kind::Described, Kind::EndedByCamera},
               u"The camera ended the stream."_s}}) {
        launchAndPlay(threeCameras());
        for (const Kind kind : each.facts)
            report({.kind = kind, .method = "DESCRIBE", .status = 200});
        queue.advance(10.5); // the watchdog gives the first picture eight seconds
        EXPECT_EQ(cause(), each.cause);
    }
}

TEST_F(PictureSupervisorTest, EngineThatIsConnectedItselfTellsTheCause) {
    cameraLinks.areEnabled = false;
    launchAndPlay(threeCameras());
    mpv.sendLogMessage(MPV_LOG_LEVEL_ERROR, "ffmpeg/demuxer",
                       "rtsp: method DESCRIBE failed: 404 Not Found\n");
    queue.runPending();
    EXPECT_EQ(cause(), u"The camera has no stream at this path."_s);
}

TEST_F(PictureSupervisorTest, MissingDecoderIsNamed) {
    launchAndPlay(threeCameras());
    mpv.sendLogMessage(MPV_LOG_LEVEL_ERROR, "vd",
                       "Failed to initialize a decoder for codec 'av1'.\n");
    queue.runPending();
    EXPECT_EQ(cause(), u"This computer cannot decode AV1."_s);
}

TEST_F(PictureSupervisorTest, WithoutALinkTheCauseOfSilenceIsUnknown) {
    cameraLinks.areEnabled = false;
    launchAndPlay(threeCameras());
    queue.advance(10.5);
    EXPECT_EQ(cause(), u"The cause is unknown."_s);
}

TEST_F(PictureSupervisorTest, FailedPreflightIsExplained) {
    launchAndPlay(threeCameras());
    network.answer = NetworkConnection::State::failed;
    network.why = ConnectionFailure::refused;
    report({.kind = Kind::ConnectingFailed, .failure = ConnectionFailure::unreachable});
    failRecoveryAttempts(1);
    queue.runPending();
    EXPECT_EQ(cause(), u"camera.example refuses connections on port 554."_s);
}

TEST_F(PictureSupervisorTest, MessageCountsTheSecondsUntilTheNextAttempt) {
    launchAndPlay(threeCameras());
    report({.kind = Kind::LoginRefused});
    failRecoveryAttempts(3);
    delegate->schedulePlaybackRecovery({.reason = u"a test"_s}); // in 4 s
    EXPECT_EQ(message().value(2), u"Trying again in 4 s"_s);
    queue.advance(1.2);
    EXPECT_EQ(message().value(2), u"Trying again in 3 s"_s);
    queue.advance(2);
    EXPECT_EQ(message().value(2), u"Trying again in 1 s"_s);
    queue.advance(1);
    EXPECT_EQ(message().value(2), u"Trying now"_s);
}

TEST_F(PictureSupervisorTest, TryNowMakesTheAttemptAtOnce) {
    launchAndPlay(threeCameras());
    report({.kind = Kind::LoginRefused});
    delegate->schedulePlaybackRecovery({.reason = u"a test"_s});
    const auto probes = network.connections.size();
    for (QQuickItem *each : window().contentItem()->childItems()) {
        if (auto *button = qobject_cast<NoticeButton *>(each);
            button != nullptr && button->label() == u"Try Now"_s)
            button->performClick();
    }
    EXPECT_EQ(network.connections.size(), probes + 1);
    EXPECT_EQ(access().playbackRetry(), nullptr);
    EXPECT_EQ(message().value(2), u"Trying now"_s);
}

TEST_F(PictureSupervisorTest, MissingNetworkIsExplained) {
    launchAndPlay(threeCameras());
    networkPath.report({});
    queue.runPending();
    EXPECT_EQ(message(), (QStringList{u"No picture from Front door"_s,
                                      u"This computer is not connected to a network."_s,
                                      u"Waiting for the network"_s}));
}

TEST_F(PictureSupervisorTest, UnusableAddressIsSaid) {
    launchAndPlay({{u"Disk"_s, u"file:///etc/passwd"_s}});
    EXPECT_EQ(message(), (QStringList{u"No picture from Disk"_s,
                                      u"The address of this camera cannot be used."_s}));
}

TEST_F(PictureSupervisorTest, NothingOfAnotherCameraIsKept) {
    launchAndPlay(threeCameras());
    showFrames(1);
    queue.advance(5);
    ASSERT_TRUE(cover().isDarkened());
    delegate->selectCamera(1);
    EXPECT_FALSE(cover().isVisible());
    EXPECT_EQ(pill(), QString());
    queue.advance(1.1);
    EXPECT_EQ(message(), QStringList(u"Connecting to Yard…"_s));
}

TEST_F(PictureSupervisorTest, PictureFromBeforeSleepIsNotKept) {
    launchAndPlay(threeCameras());
    showFrames(1);
    sleepMonitor.sleep();
    EXPECT_FALSE(cover().hasPicture());
}

TEST_F(PictureSupervisorTest, LatePictureIsMarkedUntilItIsLessThanASecondLate) {
    launchAndPlay(threeCameras());
    const auto measure = [this](double lateness) {
        report({.kind = Kind::Measured,
                .measure = {.lateness = lateness, .suspectedLateness = lateness}});
        queue.advance(0.2);
        showFrame();
        return pill();
    };
    EXPECT_EQ(measure(1.4), QString());
    EXPECT_EQ(measure(1.6), u"Late by 2 s"_s);
    EXPECT_EQ(measure(4.2), u"Late by 4 s"_s);
    EXPECT_EQ(measure(1.1), u"Late by 1 s"_s);
    EXPECT_EQ(measure(0.9), QString());
    EXPECT_EQ(measure(1.4), QString());
}

TEST_F(PictureSupervisorTest, ConnectionIsReplacedOnceThePictureWasLongTooLate) {
    launchAndPlay(threeCameras());
    const auto reportQuarters = [this](int count) {
        for (int quarter = 0; quarter < count; ++quarter) {
            showFrame();
            report({.kind = Kind::Measured, .measure = {.lateness = 6, .suspectedLateness = 6}});
            queue.advance(0.25);
        }
    };
    reportQuarters(39);
    EXPECT_EQ(access().playbackRetry(), nullptr);
    reportQuarters(2);
    EXPECT_TRUE(playbackLog().last().endsWith(u"reason=picture fell behind."_s))
        << qPrintable(playbackLog().last());
}

TEST_F(PictureSupervisorTest, NewConnectionIsNotLate) {
    launchAndPlay(threeCameras());
    showFrame();
    report({.kind = Kind::Measured, .measure = {.lateness = 4, .suspectedLateness = 4}});
    EXPECT_EQ(pill(), u"Late by 4 s"_s);
    delegate->loadCamera(0);
    showFrame();
    EXPECT_EQ(pill(), QString());
}

TEST_F(PictureSupervisorTest, NothingIsScheduledAfterTheWindowHasClosed) {
    launchAndPlay(threeCameras());
    showFrame();
    queue.advance(3);
    delegate->closeCameraViewer();
    EXPECT_TRUE(queue.delays().empty());
}

TEST_F(PictureSupervisorTest, MessageContainsNoPartOfTheAddressButHostAndPort) {
    launchAndPlay({{u"rtsp://viewer:s3cret@camera.example/front"_s,
                    u"rtsp://viewer:s3cret@camera.example/front"_s}});
    report({.kind = Kind::LoginRefused});
    EXPECT_FALSE(message().join(u' ').contains(u"s3cret"_s)) << qPrintable(message().join(u' '));
}

} // namespace lumvik::test
