#include "CameraFinderFixture.h"
#include "discovery/SearchedDevice.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumvik {
namespace {

using namespace Qt::StringLiterals;
using SearchState = CameraFinderController::SearchState;
using StreamState = CameraFinderController::StreamState;
using test::OnvifDevice;
using test::OnvifQuestion;

const OnvifLogin annasLogin{u"anna"_s, u"p@ss/ö:%"_s};

class CameraFinderControllerTest : public testing::Test {
  protected:
    void findAndChoose(const QString &name) {
        finder.search();
        network.find(name);
        EXPECT_TRUE(finder.choose(finder.cameras().rowOf(u"uuid:"_s + name)));
    }
    /// Asks and waits for the reply.
    void ask(const OnvifLogin &login = annasLogin) {
        finder.ask(login);
        ASSERT_EQ(finder.streamState(), StreamState::asking);
        EXPECT_EQ(finder.streamText(), u"Asking the camera…"_s);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return finder.streamState() != StreamState::asking; }, 10'000));
    }
    /// Asks a device that refuses, and expects a cause.
    void expectCause(OnvifCause cause, const QString &text) {
        ASSERT_NO_FATAL_FAILURE(ask());
        EXPECT_EQ(finder.streamState(), StreamState::failed);
        EXPECT_EQ(finder.cause(), cause);
        EXPECT_TRUE(finder.streamText().contains(text)) << qPrintable(finder.streamText());
        EXPECT_EQ(finder.streams().rowCount(), 0);
        EXPECT_FALSE(finder.cameraWithStream(0));
    }

    test::FinderNetwork network;
    QStringList logins; ///< What the controller has told about logins.
    bool mayLock = false;
    CameraFinderController finder{
        network.queue,
        network.makeSearch(),
        {.mayLock = [this](const QString &) { return mayLock; },
         .isSent = [this](const QString &url) { logins.append(u"sent "_s + url); },
         .wasAnswered =
             [this](bool isAccepted) {
                 logins.append(isAccepted ? u"accepted"_s : u"refused"_s);
             }}};
};

TEST_F(CameraFinderControllerTest, NothingIsSentBeforeTheSearch) {
    const test::SearchedDevice listener;
    test::FinderNetwork other;
    other.discoveryPort = listener.port();
    CameraFinderController second(other.queue, other.makeSearch());
    other.queue.advance(CameraSearch::duration);
    EXPECT_EQ(second.searchState(), SearchState::idle);
    EXPECT_EQ(second.searchText(), QString());
    // What was sent before the search would be heard before the search's own probes.
    second.search();
    other.queue.runPending();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.probes().isEmpty(); }, 10'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.probes().size(), 2) << "a pair of probes";
    EXPECT_TRUE(other.device.questions().isEmpty());
}

TEST_F(CameraFinderControllerTest, SearchTellsHowManyCamerasAreFound) {
    QSignalSpy changes(&finder, &CameraFinderController::searchChanged);
    finder.search();
    EXPECT_EQ(finder.searchState(), SearchState::searching);
    EXPECT_EQ(finder.searchText(), u"Searching…"_s);
    network.find(u"Yard"_s);
    EXPECT_EQ(finder.searchText(), u"Searching… 1 so far"_s);
    network.find(u"Cot"_s);
    Q_EMIT network.search->foundAtBetterAddress(network.camera(u"Cot"_s));
    EXPECT_EQ(finder.cameras().rowCount(), 2);
    network.queue.advance(CameraSearch::duration);
    EXPECT_EQ(finder.searchState(), SearchState::ended);
    EXPECT_EQ(finder.searchText(), u"2 cameras found."_s);
    EXPECT_GE(changes.size(), 4);
}

TEST_F(CameraFinderControllerTest, SearchWithoutCamerasSaysWhatMayBeInTheWay) {
    const auto textAfter = [this](CameraSearch::Ending ending) {
        finder.search();
        network.endSearch(ending);
        return finder.searchText();
    };
    const QString complete = textAfter(CameraSearch::Ending::complete);
    for (const QString &each : {u"firewall"_s, u"another network"_s, u"ONVIF"_s})
        EXPECT_TRUE(complete.contains(each)) << qPrintable(complete);
    EXPECT_EQ(textAfter(CameraSearch::Ending::noInterface),
              u"This computer is not connected to a network."_s);
    EXPECT_TRUE(textAfter(CameraSearch::Ending::notSent).startsWith(u"The search could not"_s));
}

TEST_F(CameraFinderControllerTest, SecondSearchForgetsTheFirst) {
    findAndChoose(u"Yard"_s);
    ask();
    finder.search();
    EXPECT_EQ(finder.cameras().rowCount(), 0);
    EXPECT_FALSE(finder.hasChoice());
    EXPECT_EQ(finder.streamState(), StreamState::none);
    EXPECT_EQ(finder.streams().rowCount(), 0);
}

TEST_F(CameraFinderControllerTest, StreamsBecomeCamerasWithTheLogin) {
    findAndChoose(u"Yard"_s);
    EXPECT_TRUE(network.device.questions().isEmpty()) << "a choice asks nothing";
    ask();
    ASSERT_EQ(finder.streamState(), StreamState::shown) << qPrintable(finder.streamText());
    EXPECT_EQ(finder.streamText(), QString());
    EXPECT_EQ(finder.streams().rowCount(), 2);
    const auto camera = finder.cameraWithStream(0);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->name, u"Yard"_s);
    EXPECT_EQ(camera->url, u"rtsp://anna:p%40ss%2F%C3%B6%3A%25@127.0.0.1:554/main"_s);
    EXPECT_FALSE(finder.cameraWithStream(2));
    EXPECT_FALSE(finder.isStreamListed(0));
    finder.setListedAddresses({camera->url});
    EXPECT_TRUE(finder.isStreamListed(0));
    EXPECT_FALSE(finder.isStreamListed(1));
    EXPECT_TRUE(finder.cameras().isListed(0));
}

TEST_F(CameraFinderControllerTest, RefusedLoginIsNotRepeatedByItself) {
    network.handler = [](const OnvifQuestion &question) {
        return question.call == u"GetSystemDateAndTime"_s ? OnvifDevice::usualReply(question)
                                                          : OnvifDevice::notAuthorized();
    };
    findAndChoose(u"Yard"_s);
    expectCause(OnvifCause::wrongPassword, u"refuses the user name or the password"_s);
    const qsizetype questions = network.device.questions().size();
    EXPECT_LE(network.device.calls().filter(u"+"_s).size(), 2)
        << "one login, and one with the camera's local time";
    network.queue.advance(600);
    Q_EMIT network.search->foundAtBetterAddress(network.camera(u"Yard"_s));
    EXPECT_FALSE(finder.choose(0)) << "the same camera";
    QCoreApplication::processEvents();
    EXPECT_EQ(network.device.questions().size(), questions);
    for (const QString &secret : {annasLogin.user, annasLogin.password})
        EXPECT_FALSE(finder.streamText().contains(secret));
}

TEST_F(CameraFinderControllerTest, LoginsAreTold) {
    findAndChoose(u"Yard"_s);
    ask();
    const QString anna = u"rtsp://anna:p%40ss%2F%C3%B6%3A%25@127.0.0.1/"_s;
    EXPECT_EQ(logins, (QStringList{u"sent "_s + anna, u"accepted"_s}));
    logins.clear();
    ask({u"berta"_s, u"wrong"_s});
    EXPECT_EQ(logins.constFirst(), u"sent rtsp://berta:wrong@127.0.0.1/"_s);
    EXPECT_EQ(logins.constLast(), u"refused"_s);
}

TEST_F(CameraFinderControllerTest, UserIsWarnedBeforeTheCameraMayLockTheAccount) {
    findAndChoose(u"Yard"_s);
    mayLock = true;
    finder.ask(annasLogin);
    EXPECT_EQ(finder.streamState(), StreamState::none);
    EXPECT_TRUE(finder.streamText().contains(u"choose Show Streams again"_s));
    EXPECT_TRUE(network.device.questions().isEmpty());
    finder.ask({u"berta"_s, u"p"_s});
    EXPECT_EQ(finder.streamState(), StreamState::none) << "another account";
    ask({u"berta"_s, u"edited"_s});
    EXPECT_FALSE(finder.streamText().contains(u"choose Show Streams again"_s));
    finder.ask({u"berta"_s, u"edited"_s});
    EXPECT_EQ(finder.streamState(), StreamState::none) << "the next login";
    ask({});
    EXPECT_EQ(finder.cause(), OnvifCause::loginNeeded) << "Without a login, nothing can be locked.";
}

TEST_F(CameraFinderControllerTest, CauseOfAFailureIsSaid) {
    findAndChoose(u"Yard"_s);
    network.handler = [](const OnvifQuestion &) { return OnvifDevice::reply(200, "hello"); };
    expectCause(OnvifCause::notOnvif, u"as ONVIF demands"_s);
    network.handler = [](const OnvifQuestion &) -> QByteArray {
        return OnvifDevice::closeConnection;
    };
    expectCause(OnvifCause::noAnswer, u"does not answer"_s);
    network.handler = [](const OnvifQuestion &) {
        return OnvifDevice::reply(302, {}, "Location: https://192.0.2.9/\r\n");
    };
    expectCause(OnvifCause::redirected, u"another address"_s);
}

TEST_F(CameraFinderControllerTest, StreamsThatTheListRefusesAreNoStreams) {
    network.handler = [](const OnvifQuestion &question) {
        return OnvifDevice::usualReply(question).replace("rtsp:", "http:");
    };
    findAndChoose(u"Yard"_s);
    expectCause(OnvifCause::noStreams, u"no stream"_s);
}

TEST_F(CameraFinderControllerTest, LoginThatWasNotCheckedIsMentioned) {
    network.handler = OnvifDevice::usualReply;
    findAndChoose(u"Yard"_s);
    ask();
    EXPECT_EQ(finder.streamState(), StreamState::shown);
    EXPECT_TRUE(finder.streamText().contains(u"has not checked"_s));
    ask({});
    EXPECT_EQ(finder.streamText(), QString());
    EXPECT_EQ(finder.cameraWithStream(0)->url, u"rtsp://127.0.0.1:554/main"_s);
}

TEST_F(CameraFinderControllerTest, AnotherChoiceCancelsTheQuestion) {
    network.handler = [](const OnvifQuestion &) { return QByteArray(); };
    findAndChoose(u"Yard"_s);
    network.find(u"Cot"_s);
    finder.ask(annasLogin);
    finder.ask(annasLogin); // Ignored while the first one is asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return network.device.questions().size() == 1; }, 10'000));
    EXPECT_TRUE(finder.choose(0));
    EXPECT_EQ(finder.streamState(), StreamState::none);
    network.queue.advance(2 * OnvifClient::requestTimeLimit);
    EXPECT_EQ(finder.streamState(), StreamState::none) << "the question was not cancelled";
    EXPECT_EQ(network.device.questions().size(), 1);
}

TEST_F(CameraFinderControllerTest, CancelEndsTheSearchAndTheQuestion) {
    network.handler = [](const OnvifQuestion &) { return QByteArray(); };
    findAndChoose(u"Yard"_s);
    finder.ask(annasLogin);
    finder.cancel();
    EXPECT_FALSE(network.search->isSearching());
    EXPECT_EQ(finder.searchState(), SearchState::idle);
    EXPECT_EQ(finder.streamState(), StreamState::none);
    EXPECT_TRUE(network.queue.delays().empty()) << "something is still awaited";
}

TEST_F(CameraFinderControllerTest, AskWithoutAChoiceDoesNothing) {
    finder.ask(annasLogin);
    EXPECT_EQ(finder.streamState(), StreamState::none);
    EXPECT_FALSE(finder.choose(-1));
    EXPECT_FALSE(finder.choose(0));
}

} // namespace
} // namespace lumvik
