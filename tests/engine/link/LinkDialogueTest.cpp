#include "engine/link/LinkDialogue.h"

#include "engine/link/RtpPackets.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumvik;
using test::rtpPacket;

namespace {

using Kind = LinkFact::Kind;
using Output = LinkDialogue::Output;

const QByteArray base = "rtsp://127.0.0.1:4000/token";

LinkDialogue dialogueWith(const char *address) {
    return LinkDialogue(*cameraEndpoint(QString::fromUtf8(address)), base,
                        [] { return QByteArray("client"); });
}

bool contains(const Output &output, Kind kind) {
    return std::any_of(output.facts.begin(), output.facts.end(),
                       [kind](const LinkFact &fact) { return fact.kind == kind; });
}

RtspMessage messageIn(const QByteArray &bytes) {
    RtspParser parser;
    parser.append(bytes);
    const auto item = parser.next();
    const auto *message = item ? std::get_if<RtspMessage>(&*item) : nullptr;
    return message == nullptr ? RtspMessage() : *message;
}

QByteArray request(const char *method, int number, const QByteArray &uri = base,
                   const QByteArray &more = {}) {
    return QByteArray(method) + ' ' + uri + " RTSP/1.0\r\nCSeq: " + QByteArray::number(number) +
           "\r\n" + more + "\r\n";
}

QByteArray response(int status, const QByteArray &number, const QByteArray &headers = {},
                    const QByteArray &body = {}) {
    return "RTSP/1.0 " + QByteArray::number(status) + " Reason\r\nCSeq: " + number + "\r\n" +
           headers +
           (body.isEmpty() ? QByteArray()
                           : "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
           "\r\n" + body;
}

/// Sends a request and returns the sequence number with which the camera receives it.
QByteArray sendRequest(LinkDialogue &dialogue, const QByteArray &bytes) {
    return messageIn(dialogue.takeFromEngine(bytes).toCamera).value("CSeq");
}

const QByteArray digestChallenge =
    "WWW-Authenticate: Digest realm=\"r\", nonce=\"one\", qop=\"auth\"\r\n";

const QByteArray sdp = "v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
                       "a=control:rtsp://10.0.0.7/secret/track1\r\n"
                       "m=audio 0 RTP/AVP 0\r\na=control:track2\r\n";

/// Conducts the dialogue up to PLAY, with the video on channels 2 and 3.
void play(LinkDialogue &dialogue, const QByteArray &description = sdp) {
    QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    const Output described = dialogue.takeFromCamera(
        response(200, number, "Content-Base: rtsp://camera/live/\r\n", description));
    const auto translated = parseSessionDescription(messageIn(described.bytesToEngine()).body);
    ASSERT_TRUE(translated);
    ASSERT_EQ(translated->media.size(), 2U);
    number = sendRequest(dialogue, request("SETUP", 2, translated->media[0].control,
                                           "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"));
    (void)dialogue.takeFromCamera(
        response(200, number,
                 "Session: 12345;timeout=60\r\n"
                 "Transport: RTP/AVP/TCP;unicast;interleaved=2-3;ssrc=1\r\n"));
    number = sendRequest(dialogue, request("PLAY", 3, base + '/', "Session: 12345\r\n"));
    (void)dialogue.takeFromCamera(response(200, number));
}

/// A picture of two packets.
QByteArray videoPackets(std::uint32_t picture) {
    return InterleavedPacket{2, rtpPacket({false, picture * 3600}, "\x41 slice")}.encoded() +
           InterleavedPacket{2, rtpPacket({true, picture * 3600}, "\x41 slice")}.encoded();
}

} // namespace

TEST(LinkDialogueTest, CameraGetsItsOwnAddressAndTheEngineNothingOfIt) {
    LinkDialogue dialogue = dialogueWith("rtsp://user:secret@Camera:8554/live?key=secret");
    const Output output =
        dialogue.takeFromEngine(request("OPTIONS", 7, base, "User-Agent: engine\r\n"));
    const RtspMessage sent = messageIn(output.toCamera);
    EXPECT_EQ(sent.startLine, "OPTIONS rtsp://Camera:8554/live?key=secret RTSP/1.0");
    EXPECT_EQ(sent.value("User-Agent"), "engine");
    EXPECT_FALSE(sent.has("Authorization"));
    EXPECT_FALSE(output.toCamera.contains("user"));

    const Output answered = dialogue.takeFromCamera(
        response(200, sent.value("CSeq"),
                 "Content-Base: rtsp://Camera:8554/live/?key=secret\r\n"
                 "Content-Location: rtsp://Camera:8554/live?key=secret\r\n"));
    const RtspMessage received = messageIn(answered.bytesToEngine());
    EXPECT_EQ(received.value("CSeq"), "7");
    EXPECT_EQ(received.value("Content-Location"), base);
    EXPECT_TRUE(received.value("Content-Base").startsWith(base + '-'));
    EXPECT_FALSE(answered.bytesToEngine().contains("secret"));
    EXPECT_FALSE(answered.bytesToEngine().contains("Camera"));
}

TEST(LinkDialogueTest, ChallengeIsAnsweredWithoutTheEngine) {
    LinkDialogue dialogue = dialogueWith("rtsp://user:secret@camera/live");
    const QByteArray number = sendRequest(dialogue, request("DESCRIBE", 3));
    const Output challenged = dialogue.takeFromCamera(response(401, number, digestChallenge));
    EXPECT_EQ(challenged.bytesToEngine(), "");
    const RtspMessage repeated = messageIn(challenged.toCamera);
    EXPECT_EQ(repeated.method(), "DESCRIBE");
    EXPECT_NE(repeated.value("CSeq"), number);
    EXPECT_TRUE(repeated.value("Authorization").contains("uri=\"rtsp://camera/live\""));
    EXPECT_TRUE(repeated.value("Authorization").contains("nc=00000001"));

    const Output accepted = dialogue.takeFromCamera(response(200, repeated.value("CSeq")));
    EXPECT_EQ(messageIn(accepted.bytesToEngine()).value("CSeq"), "3");
    const Output next = dialogue.takeFromEngine(request("SETUP", 4, base + "/track1"));
    const QByteArray login = messageIn(next.toCamera).value("Authorization");
    EXPECT_TRUE(login.contains("uri=\"rtsp://camera/live/track1\"")) << login.toStdString();
    EXPECT_TRUE(login.contains("nc=00000002"));
}

TEST(LinkDialogueTest, WrongPasswordIsSentOnce) {
    LinkDialogue dialogue = dialogueWith("rtsp://user:wrong@camera/live");
    QByteArray number = sendRequest(dialogue, request("DESCRIBE", 3));
    number = messageIn(dialogue.takeFromCamera(response(401, number, digestChallenge)).toCamera)
                 .value("CSeq");
    const Output refused = dialogue.takeFromCamera(response(
        401, number, "WWW-Authenticate: Digest realm=\"r\", nonce=\"two\", qop=\"auth\"\r\n"));
    EXPECT_EQ(refused.toCamera, "");
    EXPECT_TRUE(contains(refused, Kind::LoginRefused));
    EXPECT_EQ(messageIn(refused.bytesToEngine()).status(), 401);
    EXPECT_FALSE(messageIn(refused.bytesToEngine()).has("WWW-Authenticate"));
}

// Only a login that was sent can have been refused.
TEST(LinkDialogueTest, FactsSayWhetherALoginWasSent) {
    LinkDialogue dialogue = dialogueWith("rtsp://user:wrong@camera/live");
    QByteArray number = sendRequest(dialogue, request("DESCRIBE", 3));
    const Output asked = dialogue.takeFromCamera(response(401, number, digestChallenge));
    ASSERT_EQ(asked.facts.size(), 1U);
    EXPECT_EQ(asked.facts[0].kind, Kind::Answered);
    EXPECT_FALSE(asked.facts[0].hadLogin);

    number = messageIn(asked.toCamera).value("CSeq");
    const Output refused = dialogue.takeFromCamera(response(401, number, digestChallenge));
    ASSERT_EQ(refused.facts.size(), 2U);
    EXPECT_TRUE(refused.facts[0].hadLogin);
    EXPECT_EQ(refused.facts[1].kind, Kind::LoginRefused);
    EXPECT_TRUE(refused.facts[1].hadLogin);

    LinkDialogue withoutLogin = dialogueWith("rtsp://camera/live");
    number = sendRequest(withoutLogin, request("DESCRIBE", 3));
    const Output wanted = withoutLogin.takeFromCamera(response(401, number, digestChallenge));
    ASSERT_EQ(wanted.facts.size(), 2U);
    EXPECT_EQ(wanted.facts[1].kind, Kind::LoginRefused);
    EXPECT_FALSE(wanted.facts[1].hadLogin);
}

TEST(LinkDialogueTest, StaleNonceIsReplacedAtMostTwice) {
    LinkDialogue dialogue = dialogueWith("rtsp://user:secret@camera/live");
    QByteArray number = sendRequest(dialogue, request("DESCRIBE", 3));
    const QByteArray stale =
        "WWW-Authenticate: Digest realm=\"r\", nonce=\"two\", qop=\"auth\", stale=true\r\n";
    int repetitions = 0;
    for (; repetitions < 10; ++repetitions) {
        const Output output = dialogue.takeFromCamera(response(401, number, stale));
        if (output.toCamera.isEmpty())
            break;
        number = messageIn(output.toCamera).value("CSeq");
    }
    EXPECT_EQ(repetitions, 2);
}

TEST(LinkDialogueTest, NonceThatExpiredInTheMiddleOfTheStreamIsReplaced) {
    LinkDialogue dialogue = dialogueWith("rtsp://user:secret@camera/live");
    QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    number = messageIn(dialogue.takeFromCamera(response(401, number, digestChallenge)).toCamera)
                 .value("CSeq");
    (void)dialogue.takeFromCamera(response(200, number));
    number = sendRequest(dialogue, request("GET_PARAMETER", 2));
    const Output repeated = dialogue.takeFromCamera(response(
        401, number, "WWW-Authenticate: Digest realm=\"r\", nonce=\"two\", qop=\"auth\"\r\n"));
    EXPECT_TRUE(messageIn(repeated.toCamera).value("Authorization").contains("nonce=\"two\""));
    EXPECT_EQ(repeated.bytesToEngine(), "");
}

TEST(LinkDialogueTest, CameraWithoutCredentialsIsNotLoggedInTo) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    const QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    const Output refused = dialogue.takeFromCamera(response(401, number, digestChallenge));
    EXPECT_EQ(refused.toCamera, "");
    EXPECT_EQ(messageIn(refused.bytesToEngine()).status(), 401);
    EXPECT_FALSE(messageIn(refused.bytesToEngine()).has("WWW-Authenticate"));
    EXPECT_TRUE(contains(refused, Kind::LoginRefused));
}

TEST(LinkDialogueTest, RedirectWithinTheHostIsFollowed) {
    LinkDialogue dialogue = dialogueWith("rtsp://user:secret@camera/live");
    const QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    const Output redirected =
        dialogue.takeFromCamera(response(302, number, "Location: rtsp://CAMERA:8554/other\r\n"));
    EXPECT_EQ(redirected.reconnectToPort, 8554);
    EXPECT_EQ(redirected.bytesToEngine(), "");
    EXPECT_EQ(redirected.toCamera, "");
    const RtspMessage repeated =
        messageIn(dialogue.cameraConnected(QHostAddress::LocalHost).toCamera);
    EXPECT_EQ(repeated.startLine, "DESCRIBE rtsp://CAMERA:8554/other RTSP/1.0");
    EXPECT_FALSE(repeated.has("Authorization"));
    const Output answered = dialogue.takeFromCamera(response(200, repeated.value("CSeq")));
    EXPECT_EQ(messageIn(answered.bytesToEngine()).value("CSeq"), "1");
    EXPECT_EQ(dialogue.cameraConnected(QHostAddress::LocalHost).toCamera, "");
}

// Some cameras do not know their name.
TEST(LinkDialogueTest, RedirectToTheNumericalAddressOfTheCameraIsFollowed) {
    for (const char *address : {"10.0.0.7", "10.0.0.8"}) {
        LinkDialogue dialogue = dialogueWith("rtsp://user:secret@camera/live");
        (void)dialogue.cameraConnected(QHostAddress(QStringLiteral("10.0.0.7")));
        const QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
        const Output redirected = dialogue.takeFromCamera(
            response(302, number, QByteArray("Location: rtsp://") + address + "/live\r\n"));
        EXPECT_EQ(redirected.reconnectToPort.has_value(), QByteArray(address) == "10.0.0.7");
    }
}

TEST(LinkDialogueTest, EngineIsNotToldBetweenWhichHostsTheStreamGoes) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    const QByteArray number = sendRequest(dialogue, request("SETUP", 1));
    const Output answered =
        dialogue.takeFromCamera(response(200, number,
                                         "Transport: RTP/AVP/TCP;unicast;destination=10.0.0.9; "
                                         "Source=10.0.0.7;interleaved=0-1\r\n"));
    EXPECT_EQ(messageIn(answered.bytesToEngine()).value("Transport"),
              "RTP/AVP/TCP;unicast;interleaved=0-1");
}

TEST(LinkDialogueTest, RedirectElsewhereIsAFailure) {
    for (const char *location :
         {"rtsp://elsewhere/live", "rtsp://camera.example/live", "http://camera/live",
          "file:///etc/passwd", "", "/live", "rtsp://camera:0/live"}) {
        SCOPED_TRACE(location);
        LinkDialogue dialogue = dialogueWith("rtsp://user:secret@camera/live");
        const QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
        const Output refused = dialogue.takeFromCamera(
            response(302, number, QByteArray("Location: ") + location + "\r\n"));
        EXPECT_FALSE(refused.reconnectToPort);
        EXPECT_TRUE(contains(refused, Kind::RedirectRefused));
        EXPECT_EQ(messageIn(refused.bytesToEngine()).status(), 403);
        EXPECT_FALSE(messageIn(refused.bytesToEngine()).has("Location"));
    }
}

TEST(LinkDialogueTest, ThreeRedirectsAreFollowed) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    int followed = 0;
    while (followed < 10 &&
           dialogue.takeFromCamera(response(302, number, "Location: rtsp://camera/live\r\n"))
               .reconnectToPort) {
        ++followed;
        number =
            messageIn(dialogue.cameraConnected(QHostAddress::LocalHost).toCamera).value("CSeq");
    }
    EXPECT_EQ(followed, 3);
}

TEST(LinkDialogueTest, AfterARedirectOnlyTheSameRealmGetsTheLogin) {
    for (const char *realm : {"r", "another"}) {
        SCOPED_TRACE(realm);
        LinkDialogue dialogue = dialogueWith("rtsp://user:secret@camera/live");
        QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
        number = messageIn(dialogue.takeFromCamera(response(401, number, digestChallenge)).toCamera)
                     .value("CSeq");
        (void)dialogue.takeFromCamera(
            response(302, number, "Location: rtsp://camera:8554/live\r\n"));
        number =
            messageIn(dialogue.cameraConnected(QHostAddress::LocalHost).toCamera).value("CSeq");
        const Output challenged = dialogue.takeFromCamera(response(
            401, number,
            QByteArray("WWW-Authenticate: Digest realm=\"") + realm + "\", nonce=\"n\"\r\n"));
        const bool isSame = QByteArray(realm) == "r";
        EXPECT_EQ(challenged.toCamera.contains("Authorization"), isSame);
        EXPECT_EQ(contains(challenged, Kind::LoginRefused), !isSame);
    }
}

TEST(LinkDialogueTest, AddressesOfTracksAreHiddenAndTranslatedBack) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    const Output described =
        dialogue.takeFromCamera(response(200, number, "Content-Type: application/sdp\r\n", sdp));
    EXPECT_TRUE(contains(described, Kind::Described));
    const RtspMessage message = messageIn(described.bytesToEngine());
    EXPECT_FALSE(message.body.contains("10.0.0.7"));
    EXPECT_FALSE(message.body.contains("secret"));
    EXPECT_EQ(message.value("Content-Length").toInt(), message.body.size());
    const auto description = parseSessionDescription(message.body);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->media.at(1).control, "track2");
    const Output setup =
        dialogue.takeFromEngine(request("SETUP", 2, description->media.at(0).control));
    EXPECT_EQ(messageIn(setup.toCamera).uri(), "rtsp://10.0.0.7/secret/track1");

    number = sendRequest(dialogue, request("PLAY", 3, base + '/'));
    const Output playing = dialogue.takeFromCamera(
        response(200, number,
                 "RTP-Info: url=rtsp://10.0.0.7/secret/track1;seq=5;rtptime=9, "
                 "url=rtsp://camera/live/track2;seq=6\r\n"));
    EXPECT_EQ(messageIn(playing.bytesToEngine()).value("RTP-Info"),
              "url=" + description->media.at(0).control + ";seq=5;rtptime=9,url=" + base +
                  "/track2;seq=6");
}

TEST(LinkDialogueTest, PicturesOfTheVideoTrackGetDelimiters) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    play(dialogue);
    for (std::uint32_t picture = 0; picture < 20; ++picture) {
        const QByteArray sent = videoPackets(picture);
        const Output output = dialogue.takeFromCamera(sent);
        EXPECT_EQ(contains(output, Kind::FirstPacket), picture == 0);
        if (picture < 8)
            EXPECT_EQ(output.bytesToEngine(), sent) << picture;
        else
            EXPECT_TRUE(output.bytesToEngine().endsWith(QByteArray::fromHex("0000000109f0")))
                << picture;
    }
    const QByteArray statistics = InterleavedPacket{3, "\x80\xc8 report"}.encoded();
    EXPECT_EQ(dialogue.takeFromCamera(statistics).bytesToEngine(), statistics);
    const QByteArray sound = InterleavedPacket{0, rtpPacket({true, 1, 1, 0}, "sound")}.encoded();
    EXPECT_EQ(dialogue.takeFromCamera(sound).bytesToEngine(), sound);
}

TEST(LinkDialogueTest, ResponseThatNobodyAskedForDoesNotReachTheEngine) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    const QByteArray number = sendRequest(dialogue, request("OPTIONS", 1));
    const Output output = dialogue.takeFromCamera(
        response(200, number) + response(302, "2", "Location: rtsp://other/live\r\n"));
    EXPECT_EQ(messageIn(output.bytesToEngine()).status(), 200);
    EXPECT_FALSE(output.bytesToEngine().contains("other"));
}

TEST(LinkDialogueTest, UnknownBytesBeforeTheStreamCloseTheLink) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    const QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    const QByteArray early = InterleavedPacket{0, "early"}.encoded();
    const Output output = dialogue.takeFromCamera(
        early + ' ' + response(302, number, "Location: rtsp://other/live\r\n"));
    EXPECT_TRUE(output.mustClose);
    EXPECT_TRUE(contains(output, Kind::NotRtsp));
    EXPECT_FALSE(output.bytesToEngine().contains("other"));
}

TEST(LinkDialogueTest, BytesThatAreNotRtspArePassedOnUnchanged) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    play(dialogue);
    for (std::uint32_t picture = 0; picture < 20; ++picture)
        (void)dialogue.takeFromCamera(videoPackets(picture));
    const QByteArray garbage = "\x01garbage" + videoPackets(20) + videoPackets(21);
    const Output output = dialogue.takeFromCamera(garbage);
    EXPECT_EQ(output.bytesToEngine(), garbage);
    EXPECT_TRUE(contains(output, Kind::NotRtsp));
    EXPECT_FALSE(output.mustClose);
    const Output later = dialogue.takeFromCamera(videoPackets(22));
    EXPECT_EQ(later.bytesToEngine(), videoPackets(22));
    EXPECT_FALSE(contains(later, Kind::NotRtsp)) << "The fact must be reported once.";
}

TEST(LinkDialogueTest, ResponsesWithAWrongSequenceNumberBelongToTheOldestRequest) {
    for (const char *number : {"99", "", "x"}) {
        LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
        (void)sendRequest(dialogue, request("OPTIONS", 5));
        const Output output = dialogue.takeFromCamera(response(200, number));
        EXPECT_EQ(messageIn(output.bytesToEngine()).value("CSeq"), "5") << number;
    }
}

TEST(LinkDialogueTest, RequestsOfTheCameraAndTheirResponsesArePassedOn) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    const Output asked =
        dialogue.takeFromCamera("OPTIONS rtsp://camera/live RTSP/1.0\r\nCSeq: 31\r\n\r\n");
    EXPECT_EQ(messageIn(asked.bytesToEngine()).uri(), base);
    EXPECT_EQ(messageIn(asked.bytesToEngine()).value("CSeq"), "31");
    const QByteArray reply = response(501, "31");
    EXPECT_EQ(dialogue.takeFromEngine(reply).toCamera, reply);
}

TEST(LinkDialogueTest, InterimResponsesAreNotPassedOn) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    const QByteArray number = sendRequest(dialogue, request("PLAY", 5));
    EXPECT_EQ(dialogue.takeFromCamera(response(100, number)).bytesToEngine(), "");
    EXPECT_EQ(messageIn(dialogue.takeFromCamera(response(200, number)).bytesToEngine()).status(),
              200);
}

TEST(LinkDialogueTest, ReasonsCannotForgeLogLines) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    const QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
    const Output output =
        dialogue.takeFromCamera("RTSP/1.0 404 a\x1b[2Jb\rc\x07\r\nCSeq: " + number + "\r\n\r\n");
    EXPECT_EQ(messageIn(output.bytesToEngine()).startLine, "RTSP/1.0 404 a?[2Jb?c?");
}

TEST(LinkDialogueTest, MessagesAndPicturesBeyondTheBoundsCloseTheLink) {
    LinkDialogue longBody = dialogueWith("rtsp://camera/live");
    QByteArray number = sendRequest(longBody, request("DESCRIBE", 1));
    Output output =
        longBody.takeFromCamera(response(200, number, "Content-Length: 1000000000\r\n"));
    EXPECT_TRUE(output.mustClose);
    EXPECT_TRUE(contains(output, Kind::TooLarge));

    LinkDialogue manyMedia = dialogueWith("rtsp://camera/live");
    number = sendRequest(manyMedia, request("DESCRIBE", 1));
    output = manyMedia.takeFromCamera(
        response(200, number, {}, QByteArray("m=video 0 RTP/AVP 96\r\n").repeated(500)));
    EXPECT_TRUE(output.mustClose);
    EXPECT_EQ(output.bytesToEngine(), "");

    LinkDialogue endlessPicture = dialogueWith("rtsp://camera/live");
    play(endlessPicture);
    const QByteArray packet =
        InterleavedPacket{2, rtpPacket({false, 1}, "\x7c\x05" + QByteArray(60'000, 'x'))}.encoded();
    output =
        endlessPicture.takeFromCamera(packet.repeated(StreamChannels::largestPicture / 60'000 + 1));
    EXPECT_TRUE(output.mustClose);
    EXPECT_TRUE(contains(output, Kind::TooLarge));
}

TEST(LinkDialogueTest, SessionIsEndedOnceAndConfirmed) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    EXPECT_EQ(dialogue.takeTeardown(), "") << "There is no session yet.";
    play(dialogue);
    const RtspMessage teardown = messageIn(dialogue.takeTeardown());
    EXPECT_EQ(teardown.startLine, "TEARDOWN rtsp://camera/live/ RTSP/1.0");
    EXPECT_EQ(teardown.value("Session"), "12345");
    EXPECT_TRUE(dialogue.awaitsEnd());
    EXPECT_EQ(dialogue.takeTeardown(), "");
    EXPECT_EQ(dialogue.takeFromCamera(response(200, teardown.value("CSeq"))).bytesToEngine(), "");
    EXPECT_FALSE(dialogue.awaitsEnd());
}

TEST(LinkDialogueTest, SessionThatTheEngineHasEndedIsNotEndedAgain) {
    LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
    play(dialogue);
    (void)sendRequest(dialogue, request("TEARDOWN", 9, base, "Session: 12345\r\n"));
    EXPECT_EQ(dialogue.takeTeardown(), "");
    EXPECT_TRUE(dialogue.awaitsEnd());
}

TEST(LinkDialogueTest, WholeDialogueIsTheSameAtEverySplit) {
    const auto conduct = [](qsizetype pieceSize) {
        LinkDialogue dialogue = dialogueWith("rtsp://camera/live");
        QByteArray toEngine;
        const auto fromCamera = [&](const QByteArray &bytes) {
            for (qsizetype i = 0; i < bytes.size(); i += pieceSize)
                toEngine += dialogue
                                .takeFromCamera(QByteArrayView(bytes).sliced(
                                    i, std::min(pieceSize, bytes.size() - i)))
                                .bytesToEngine();
        };
        QByteArray number = sendRequest(dialogue, request("DESCRIBE", 1));
        fromCamera(response(200, number, "Content-Base: rtsp://camera/live/\r\n", sdp));
        number = sendRequest(dialogue, request("SETUP", 2, base + "/track2"));
        fromCamera(
            response(200, number, "Session: 1\r\nTransport: RTP/AVP/TCP;interleaved=0-1\r\n"));
        number = sendRequest(dialogue, request("PLAY", 3, base + '/'));
        QByteArray stream = response(200, number);
        for (std::uint32_t picture = 0; picture < 12; ++picture)
            stream += videoPackets(picture);
        fromCamera(stream);
        return toEngine;
    };
    const QByteArray whole = conduct(1'000'000);
    EXPECT_TRUE(whole.contains("a=control:"));
    for (qsizetype pieceSize = 1; pieceSize < 80; ++pieceSize)
        EXPECT_EQ(conduct(pieceSize), whole) << pieceSize;
}
