#include "ControllerFixture.h"
#include "viewer/PictureNotice.h"

namespace lumvik::test {
namespace {

using Kind = LinkFact::Kind;

constexpr double minute = 60;

CameraList camerasWith(const QString &password) {
    return {{u"Front door"_s, u"rtsp://viewer:%1@camera.example/front"_s.arg(password)},
            {u"Yard"_s, u"rtsp://yard.example/yard"_s}};
}

/// The controller and a camera that locks its account after five wrong passwords. Only the camera
/// at camera.example is simulated.
class LoginSupervisorTest : public ControllerFixture {
  protected:
    LoginSupervisorTest() {
        dateFollowsQueue = true;
        cameraLinks.areEnabled = true;
        cameraLinks.eventHandler = [this](const std::string &event) {
            if (event.rfind("destroy", 0) != 0)
                plays = false;
            if (event.rfind("open", 0) == 0 && event.find("camera.example") != std::string::npos)
                takeConnection();
        };
    }
    ~LoginSupervisorTest() override { cameraLinks.eventHandler = nullptr; }

    void takeConnection() {
        ++connections;
        queue.async([this, report = cameraLinks.report, login = cameraLinks.credentials] {
            if (!isUp)
                return end(report, {.kind = Kind::ConnectingFailed});
            report({.kind = Kind::Connected});
            report({.kind = Kind::Answered, .method = "DESCRIBE", .status = 401});
            if (!login)
                return end(report, {.kind = Kind::LoginRefused});
            if (isSilentAfterAsking)
                return;
            if (!accepts(*login))
                return end(report, {.kind = Kind::LoginRefused, .hadLogin = true});
            report(
                {.kind = Kind::Answered, .method = "DESCRIBE", .status = status, .hadLogin = true});
            plays = status == 200;
            if (!plays)
                end(report, {.kind = Kind::EndedByEngine});
        });
    }
    [[nodiscard]] bool accepts(const RtspCredentials &login) {
        ++logins;
        if (queue.now() < refusesUntil) {
            refusals.push_back(queue.now());
            return false;
        }
        if (login.password == password.toUtf8() && !isLocked)
            return true;
        refusals.push_back(queue.now());
        // Cameras that count within a longer time than half an hour are not known.
        isLocked = isLocked || (refusals.size() >= 5 &&
                                queue.now() - refusals[refusals.size() - 5] < 30 * minute);
        return false;
    }
    void end(const LinkFactHandler &report, const LinkFact &fact) {
        report(fact);
        queue.async([this, generation = playerGeneration()] {
            delegate->handlePlaybackEngineEvent(
                PlaybackEngineEvents::EndFile{MPV_END_FILE_REASON_ERROR, -13}, generation);
        });
    }

    /// Lets `seconds` pass, with a picture in each second in which the camera sends.
    void watch(double seconds) {
        const TimeStamp end = queue.now() + seconds;
        while (queue.now() < end) {
            queue.advance(1);
            if (plays)
                delegate->recordRenderedFrame(playerGeneration());
        }
    }
    void setCameraUp(bool up) {
        isUp = up;
        network.answer = up ? NetworkConnection::State::ready : NetworkConnection::State::failed;
        if (!std::exchange(plays, false))
            return;
        cameraLinks.report({.kind = Kind::EndedByCamera});
        queue.runPending();
        delegate->handlePlaybackEngineEvent(
            PlaybackEngineEvents::EndFile{MPV_END_FILE_REASON_ERROR, -13}, playerGeneration());
    }
    [[nodiscard]] bool isLive() {
        return access().playbackState() == PlaybackSupervisorState::playing;
    }
    void savePassword(const QString &edited) {
        EXPECT_TRUE(delegate->applySavedCameras(camerasWith(edited)).has_value());
    }
    /// The seconds until the next login, as the log says.
    [[nodiscard]] QStringList waits() const { return playbackLog().filter(u"The next login is"_s); }
    [[nodiscard]] static QString message() {
        for (QQuickItem *each : window().contentItem()->childItems()) {
            if (const auto *found = qobject_cast<NoticeMessage *>(each))
                return found->isVisible() ? found->text() : QString();
        }
        return {};
    }

    QString password = u"right"_s;
    bool isUp = true;
    bool isLocked = false;
    bool isSilentAfterAsking = false;
    int status = 200; ///< The answer to a correct login.
    TimeStamp refusesUntil = 0;
    bool plays = false;
    int connections = 0;
    int logins = 0;
    std::vector<TimeStamp> refusals;
};

TEST_F(LoginSupervisorTest, HourWithAWrongPasswordLocksNoAccount) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(5 * minute);
    EXPECT_EQ(refusals.size(), 2U);
    for (int restart = 0; restart < 3; ++restart) {
        launchAndPlay(camerasWith(u"wrong"_s));
        watch(2 * minute);
    }
    EXPECT_EQ(refusals.size(), 2U);
    savePassword(u"mistyped"_s);
    watch(2 * minute);
    EXPECT_EQ(refusals.size(), 3U) << "The user must see at once that the edit was wrong, too.";
    for (int choice = 0; choice < 5; ++choice) {
        delegate->selectCamera(1);
        watch(1);
        delegate->selectCamera(0);
        watch(minute);
    }
    savePassword(u"forgotten"_s);
    watch(2 * minute);
    networkPath.report({});
    watch(2 * minute);
    networkPath.report({.isSatisfied = true, .usesEthernet = true});
    watch(2 * minute);
    sleepMonitor.sleep();
    queue.advance(2 * minute);
    sleepMonitor.wake();
    EXPECT_EQ(refusals.size(), 4U);
    watch(40 * minute);
    EXPECT_FALSE(isLocked);
    EXPECT_GE(refusals.size(), 5U) << "The program gives up.";

    savePassword(u"right"_s);
    watch(10);
    EXPECT_TRUE(isLive());
}

TEST_F(LoginSupervisorTest, CameraThatStartsIsBackWithinTwoMinutes) {
    launchAndPlay(camerasWith(u"right"_s));
    for (const double absence : {0.3, 20.0, 40.0, 3600.0}) {
        watch(10);
        ASSERT_TRUE(isLive());
        setCameraUp(false);
        watch(absence);
        const std::size_t before = refusals.size();
        const TimeStamp start = queue.now();
        refusesUntil = start + minute;
        setCameraUp(true);
        while (!isLive() && queue.now() - start < 10 * minute)
            watch(1);
        EXPECT_LE(queue.now() - start, 2 * minute) << absence;
        EXPECT_GT(refusals.size(), before) << "The camera has refused nothing.";
        EXPECT_LE(refusals.size() - before, 3U);
    }
}

TEST_F(LoginSupervisorTest, StartThatTakesLongerThanUsualLocksNoAccount) {
    launchAndPlay(camerasWith(u"right"_s));
    watch(10);
    setCameraUp(false);
    watch(minute);
    refusesUntil = queue.now() + 20 * minute;
    setCameraUp(true);
    watch(35 * minute);
    EXPECT_EQ(refusals.size(), 4U);
    watch(minute);
    EXPECT_TRUE(isLive());
}

TEST_F(LoginSupervisorTest, PasswordThatWasChangedInTheCameraIsTriedRarely) {
    launchAndPlay(camerasWith(u"right"_s));
    watch(10);
    password = u"changed"_s;
    setCameraUp(false);
    watch(2);
    setCameraUp(true);
    const TimeStamp change = queue.now();
    watch(35 * minute);
    EXPECT_LE(refusals.size(), 4U);
    EXPECT_LT(refusals.at(1) - change, 2 * minute);
    watch(60 * minute);
    EXPECT_FALSE(isLocked);
    savePassword(u"changed"_s);
    watch(10);
    EXPECT_TRUE(isLive());
}

TEST_F(LoginSupervisorTest, LoginThatWorksIsNeverDelayed) {
    launchAndPlay(camerasWith(u"right"_s));
    for (int outage = 0; outage < 10; ++outage) {
        watch(10);
        EXPECT_TRUE(isLive());
        setCameraUp(false);
        setCameraUp(true);
    }
    EXPECT_EQ(waits(), QStringList());
}

// The camera wants a user name and the address has none. Nothing is refused, so nothing is locked.
TEST_F(LoginSupervisorTest, CameraWithoutUserNameFollowsTheUsualDelays) {
    launchAndPlay({{u"Front door"_s, u"rtsp://camera.example/front"_s}});
    watch(35);
    EXPECT_EQ(connections, 7) << "at 0, 0.5, 1.5, 3.5, 7.5, 15.5 and 30.5 s";
    watch(300);
    EXPECT_EQ(connections, 17) << "every 30 s";
    EXPECT_EQ(waits(), QStringList());
}

TEST_F(LoginSupervisorTest, CameraThatCannotBeReachedFollowsTheUsualDelays) {
    isUp = false;
    launchAndPlay(camerasWith(u"right"_s));
    watch(35);
    EXPECT_EQ(connections, 7);
    EXPECT_EQ(waits(), QStringList());
}

// A wrong path is no wrong password.
TEST_F(LoginSupervisorTest, OtherAnswerIsNotARefusal) {
    status = 404;
    launchAndPlay(camerasWith(u"right"_s));
    watch(35);
    EXPECT_EQ(connections, 7);
    EXPECT_EQ(waits(), QStringList());
}

TEST_F(LoginSupervisorTest, NothingWaitsWithoutLinks) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    ASSERT_EQ(access().playbackState(), PlaybackSupervisorState::backingOff);
    cameraLinks.areWanted = false;
    launchAndPlay(camerasWith(u"wrong"_s));
    queue.runPending();
    EXPECT_EQ(access().playbackState(), PlaybackSupervisorState::starting);
}

TEST_F(LoginSupervisorTest, WaitIsSaidInTheWindowAndOnceInTheLog) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    EXPECT_TRUE(message().contains(u"The camera refuses the user name or password."_s));
    const QDateTime next = currentDate().addSecs(qint64(33 * minute)).toLocalTime();
    EXPECT_TRUE(message().contains(u"Trying again at "_s + next.toString(u"HH:mm"_s) +
                                   u", so that the camera does not lock this account."_s))
        << message().toStdString();
    EXPECT_EQ(waits().size(), 2) << "after the first refusal and after the second";
    watch(20 * minute);
    EXPECT_EQ(waits().size(), 2);
    for (const LoggedLine &line : log.lines()) {
        for (const QString &secret : {u"viewer"_s, u"wrong"_s, u"camera.example"_s})
            EXPECT_FALSE(line.text.contains(secret)) << line.text.toStdString();
    }
}

TEST_F(LoginSupervisorTest, WaitAfterARestartIsExplained) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(15);
    EXPECT_TRUE(message().contains(u"The camera refuses the user name or password."_s));
    EXPECT_TRUE(message().contains(u"so that the camera does not lock this account."_s));
    EXPECT_EQ(refusals.size(), 2U);
}

// The wait neither begins again nor ends early.
TEST_F(LoginSupervisorTest, NetworkSleepAndOtherCamerasDoNotMoveTheWait) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    ASSERT_EQ(refusals.size(), 2U);
    networkPath.report({});
    watch(5);
    EXPECT_EQ(access().playbackRetry(), nullptr);
    networkPath.report({.isSatisfied = true, .usesEthernet = true});
    watch(5);
    EXPECT_NE(access().playbackRetry(), nullptr);
    sleepMonitor.sleep();
    EXPECT_EQ(access().playbackRetry(), nullptr);
    watch(5);
    sleepMonitor.wake();
    watch(5);
    delegate->selectCamera(1);
    watch(5);
    EXPECT_EQ(message(), u"Connecting to Yard…"_s);
    delegate->selectCamera(0);
    const TimeStamp next = refusals.front() + 35 * minute;
    watch(next - 3 - queue.now());
    EXPECT_EQ(refusals.size(), 2U);
    watch(10);
    EXPECT_EQ(refusals.size(), 3U);
}

TEST_F(LoginSupervisorTest, OtherRecoveriesAreRefusedDuringTheWait) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    const WorkItem *retry = access().playbackRetry().get();
    delegate->schedulePlaybackRecovery(
        {.reason = u"a test"_s, .urgency = RecoveryUrgency::immediate});
    EXPECT_EQ(access().playbackRetry().get(), retry);
}

TEST_F(LoginSupervisorTest, UserMayTryOnceAtOnce) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    delegate->tryNow();
    watch(minute);
    EXPECT_EQ(refusals.size(), 3U);
    watch(minute);
    delegate->tryNow();
    alerts.answerSheet(0);
    watch(5 * minute);
    EXPECT_EQ(refusals.size(), 4U);
}

TEST_F(LoginSupervisorTest, UserIsWarnedBeforeTheFourthAttempt) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    delegate->tryNow();
    watch(minute);
    ASSERT_EQ(refusals.size(), 3U);
    delegate->tryNow();
    watch(minute);
    EXPECT_EQ(refusals.size(), 3U) << "the user has not answered";
    ASSERT_EQ(alerts.sheets(), 1);
    EXPECT_EQ(alerts.shown().last().messageText, u"The camera may lock this account."_s);
    alerts.answerSheet(1);
    watch(minute);
    EXPECT_EQ(refusals.size(), 3U);
    delegate->tryNow();
    alerts.answerSheet(0);
    watch(minute);
    EXPECT_EQ(refusals.size(), 4U);
}

TEST_F(LoginSupervisorTest, RefusalsInARowAreCounted) {
    CapturedLog ignored;
    LoginSupervisor supervisor(
        home.userDefaults(), [this] { return currentDate(); }, true);
    const QString url = camerasWith(u"wrong"_s).at(0).url;
    for (std::int64_t link = 1; link <= 5; ++link) {
        EXPECT_EQ(supervisor.refusalsInARow(url), link - 1);
        supervisor.linkWasOpened(link, url);
        supervisor.linkHasReported(link, {.kind = Kind::LoginRefused, .hadLogin = true});
    }
    supervisor.linkWasOpened(6, url);
    supervisor.linkHasReported(
        6, {.kind = Kind::Answered, .method = "DESCRIBE", .status = 200, .hadLogin = true});
    EXPECT_EQ(supervisor.refusalsInARow(url), 0);
    EXPECT_EQ(supervisor.refusalsInARow(u"rtsp://camera.example/front"_s), 0);
}

// Who chooses one camera after the other closes the links before the cameras have answered.
TEST_F(LoginSupervisorTest, LoginWithoutAnAnswerCounts) {
    isSilentAfterAsking = true;
    launchAndPlay(camerasWith(u"wrong"_s));
    queue.runPending();
    for (int choice = 0; choice < 5; ++choice) {
        watch(2 * minute);
        delegate->selectCamera(1);
        delegate->selectCamera(0);
        queue.runPending();
    }
    EXPECT_EQ(connections, 2);
}

// Nobody knows whether the password is wrong.
TEST_F(LoginSupervisorTest, LoginWithoutAnAnswerIsNotCalledRefused) {
    isSilentAfterAsking = true;
    launchAndPlay(camerasWith(u"wrong"_s));
    queue.runPending();
    delegate->selectCamera(1);
    delegate->selectCamera(0);
    watch(15);
    EXPECT_TRUE(message().contains(u"so that the camera does not lock this account."_s))
        << message().toStdString();
    EXPECT_FALSE(message().contains(u"refuses"_s)) << message().toStdString();
}

// Otherwise each choice would look like an edit, and an edit may be tried at once.
TEST_F(LoginSupervisorTest, CamerasWithTheSameAccountShareItsRefusals) {
    launchAndPlay({{u"Front door"_s, u"rtsp://viewer:wrong@camera.example/front"_s},
                   {u"Back door"_s, u"rtsp://viewer:mistyped@camera.example/back"_s}});
    for (int choice = 0; choice < 10; ++choice) {
        watch(minute);
        delegate->selectCamera(choice % 2 == 0 ? 1 : 0);
    }
    watch(minute);
    EXPECT_EQ(refusals.size(), 3U);
    watch(60 * minute);
    EXPECT_FALSE(isLocked);
}

TEST_F(LoginSupervisorTest, FactsOfAnEarlierLinkCount) {
    launchAndPlay(camerasWith(u"wrong"_s));
    // The camera's answer waits in the queue while another camera is chosen.
    delegate->selectCamera(1);
    queue.runPending();
    ASSERT_EQ(refusals.size(), 1U);
    delegate->selectCamera(0);
    watch(30);
    EXPECT_EQ(refusals.size(), 1U);
}

TEST_F(LoginSupervisorTest, ViewersLogInOneAfterTheOther) {
    LoginSupervisor another(
        home.userDefaults(), [this] { return currentDate(); }, true);
    const QString url = camerasWith(u"right"_s).at(0).url;
    another.linkWasOpened(1, url);
    launchAndPlay(camerasWith(u"right"_s));
    watch(5);
    EXPECT_EQ(connections, 0);
    another.linkHasReported(
        1, {.kind = Kind::Answered, .method = "DESCRIBE", .status = 200, .hadLogin = true});
    watch(10);
    EXPECT_TRUE(isLive());
}

TEST_F(LoginSupervisorTest, ClockThatIsSetBackProlongsTheWaitOnce) {
    launchAndPlay(camerasWith(u"wrong"_s));
    watch(2 * minute);
    date = date.addYears(-1);
    watch(71 * minute);
    EXPECT_GE(refusals.size(), 3U);
    EXPECT_FALSE(isLocked);
}

} // namespace
} // namespace lumvik::test
