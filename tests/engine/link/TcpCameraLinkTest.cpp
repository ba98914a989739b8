#include "engine/link/TcpCameraLink.h"

#include "engine/link/RtspParser.h"
#include "platform/SerialQueue.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace lumvik::test {

/// A camera that says only what a test has it say.
class ScriptedCamera {
  public:
    ScriptedCamera() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            connection.reset(m_server.nextPendingConnection());
            connection->setParent(nullptr); // the server would delete it, too
            ++connections;
        });
    }

    [[nodiscard]] QString address() const {
        return QStringLiteral("rtsp://user:secret@127.0.0.1:%1/live").arg(port());
    }
    [[nodiscard]] int port() const { return m_server.serverPort(); }
    void stopListening() { m_server.close(); }
    void send(const QByteArray &bytes) { connection->write(bytes); }
    /// Waits until the camera has received `count` requests and returns them.
    std::vector<RtspMessage> requests(std::size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (connection)
                m_parser.append(connection->readAll());
            while (auto item = m_parser.next())
                m_requests.push_back(std::get<RtspMessage>(*item));
            return m_requests.size() >= count;
        }));
        return m_requests;
    }

    std::unique_ptr<QTcpSocket> connection;
    int connections = 0;

  private:
    QTcpServer m_server;
    RtspParser m_parser;
    std::vector<RtspMessage> m_requests;
};

/// A link to a scripted camera, and a socket in the role of the engine.
class TcpCameraLinkTest : public testing::Test {
  protected:
    void TearDown() override {
        if (!link)
            return;
        link->close();
        EXPECT_TRUE(link->waitUntilClosed(5s)); // before the queue is destroyed
    }

    void open(const QString &address) {
        ASSERT_TRUE(cameraEndpoint(address));
        link = TcpCameraLink::open(*cameraEndpoint(address), queue,
                                   [facts = m_facts](const LinkFact &fact) {
                                       const std::scoped_lock lock(facts->mutex);
                                       facts->kinds.push_back(fact.kind);
                                   });
        ASSERT_TRUE(link);
    }
    void connectEngine() {
        engine.connectToHost(QHostAddress::LocalHost, enginePort());
        ASSERT_TRUE(engine.waitForConnected());
    }
    [[nodiscard]] quint16 enginePort() const {
        return static_cast<quint16>(QUrl(QString::fromUtf8(link->engineAddress())).port());
    }
    void sendFromEngine(const char *method, int number, const QByteArray &more = {}) {
        engine.write(QByteArray(method) + ' ' + link->engineAddress() +
                     " RTSP/1.0\r\nCSeq: " + QByteArray::number(number) + "\r\n" + more + "\r\n");
    }
    /// Waits until the engine has received text that contains `text`.
    [[nodiscard]] bool engineReceives(const QByteArray &text) {
        return QTest::qWaitFor([&] {
            received += engine.readAll();
            return received.contains(text);
        });
    }
    [[nodiscard]] bool engineIsDisconnected() {
        return QTest::qWaitFor([&] { return engine.state() == QAbstractSocket::UnconnectedState; });
    }
    [[nodiscard]] bool reports(LinkFact::Kind kind) {
        return QTest::qWaitFor([&] {
            const std::scoped_lock lock(m_facts->mutex);
            return std::find(m_facts->kinds.begin(), m_facts->kinds.end(), kind) !=
                   m_facts->kinds.end();
        });
    }
    /// Conducts the dialogue up to a session.
    void beginSession() {
        connectEngine();
        sendFromEngine("SETUP", 1, "Transport: RTP/AVP/TCP;interleaved=0-1\r\n");
        const QByteArray number = camera.requests(1)[0].value("CSeq");
        camera.send("RTSP/1.0 200 OK\r\nCSeq: " + number +
                    "\r\nSession: 77\r\nTransport: RTP/AVP/TCP;interleaved=0-1\r\n\r\n");
        ASSERT_TRUE(engineReceives("Session: 77"));
    }

    SerialQueue queue{QStringLiteral("com.tandrel.Lumvik.camera-link")};
    ScriptedCamera camera;
    std::unique_ptr<TcpCameraLink> link;
    QTcpSocket engine;
    QByteArray received;

  private:
    struct Facts {
        std::mutex mutex;
        std::vector<LinkFact::Kind> kinds;
    };
    const std::shared_ptr<Facts> m_facts = std::make_shared<Facts>();
};

TEST_F(TcpCameraLinkTest, PassesOnWhatBothSidesSay) {
    open(camera.address());
    EXPECT_TRUE(link->engineAddress().startsWith("rtsp://127.0.0.1:"));
    EXPECT_FALSE(link->engineAddress().contains("live"));
    EXPECT_FALSE(link->engineAddress().contains("secret"));
    connectEngine();
    sendFromEngine("OPTIONS", 5);
    const RtspMessage request = camera.requests(1)[0];
    EXPECT_EQ(request.uri(), "rtsp://127.0.0.1:" + QByteArray::number(camera.port()) + "/live");
    camera.send("RTSP/1.0 200 OK\r\nCSeq: " + request.value("CSeq") + "\r\nPublic: PLAY\r\n\r\n");
    EXPECT_TRUE(engineReceives("CSeq: 5\r\nPublic: PLAY\r\n\r\n"));
    EXPECT_TRUE(reports(LinkFact::Kind::Connected));
}

TEST_F(TcpCameraLinkTest, LogsInToTheCamera) {
    open(camera.address());
    connectEngine();
    sendFromEngine("DESCRIBE", 1);
    camera.send("RTSP/1.0 401 Unauthorized\r\nCSeq: " + camera.requests(1)[0].value("CSeq") +
                "\r\nWWW-Authenticate: Basic realm=\"camera\"\r\n\r\n");
    EXPECT_EQ(camera.requests(2)[1].value("Authorization"),
              "Basic " + QByteArray("user:secret").toBase64());
}

TEST_F(TcpCameraLinkTest, RefusesAnotherProcess) {
    open(camera.address());
    QProcess intruder;
    intruder.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; cat <&3").arg(enginePort())});
    EXPECT_TRUE(QTest::qWaitFor([&] { return intruder.state() == QProcess::NotRunning; }))
        << "The connection of another process must be closed.";
    EXPECT_TRUE(reports(LinkFact::Kind::IntruderRefused));
    beginSession();
}

TEST_F(TcpCameraLinkTest, AcceptsOneConnection) {
    open(camera.address());
    beginSession();
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, enginePort());
    EXPECT_FALSE(second.waitForConnected());
    EXPECT_EQ(second.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST_F(TcpCameraLinkTest, UnreachableCameraEndsTheEnginesConnection) {
    const QString address = camera.address();
    camera.stopListening();
    open(address);
    EXPECT_TRUE(reports(LinkFact::Kind::ConnectingFailed));
    EXPECT_TRUE(link->waitUntilClosed(5s));
    engine.connectToHost(QHostAddress::LocalHost, enginePort());
    EXPECT_FALSE(engine.waitForConnected());
}

TEST_F(TcpCameraLinkTest, CameraThatClosesEndsTheEnginesConnection) {
    open(camera.address());
    beginSession();
    camera.send(QByteArray::fromHex("24000003") + "end");
    camera.connection->disconnectFromHost();
    EXPECT_TRUE(engineReceives("end")) << "The last data must not be lost.";
    EXPECT_TRUE(engineIsDisconnected());
    EXPECT_TRUE(reports(LinkFact::Kind::EndedByCamera));
    EXPECT_TRUE(link->waitUntilClosed(5s));
}

TEST_F(TcpCameraLinkTest, ClosingEndsTheSessionAndReleasesTheEngineAtOnce) {
    open(camera.address());
    beginSession();
    link->close();
    EXPECT_TRUE(engineIsDisconnected());
    const RtspMessage teardown = camera.requests(2)[1];
    EXPECT_EQ(teardown.method(), "TEARDOWN");
    EXPECT_EQ(teardown.value("Session"), "77");
    camera.send("RTSP/1.0 200 OK\r\nCSeq: " + teardown.value("CSeq") + "\r\n\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return link->waitUntilClosed(1ms); }));
}

TEST_F(TcpCameraLinkTest, CameraThatDoesNotConfirmTheEndIsNotWaitedForLong) {
    open(camera.address());
    beginSession();
    link->close();
    EXPECT_FALSE(link->waitUntilClosed(50ms));
    EXPECT_TRUE(link->waitUntilClosed(5s));
}

TEST_F(TcpCameraLinkTest, DestroyedLinkStillEndsTheSession) {
    open(camera.address());
    beginSession();
    link.reset();
    EXPECT_EQ(camera.requests(2)[1].method(), "TEARDOWN");
    EXPECT_TRUE(engineIsDisconnected());
}

TEST_F(TcpCameraLinkTest, EngineThatClosesEndsTheSession) {
    open(camera.address());
    beginSession();
    engine.disconnectFromHost();
    EXPECT_EQ(camera.requests(2)[1].method(), "TEARDOWN");
    EXPECT_TRUE(reports(LinkFact::Kind::EndedByEngine));
}

TEST_F(TcpCameraLinkTest, RedirectLeadsToAnotherPort) {
    ScriptedCamera other;
    open(camera.address());
    connectEngine();
    sendFromEngine("DESCRIBE", 4);
    camera.send("RTSP/1.0 302 Moved\r\nCSeq: " + camera.requests(1)[0].value("CSeq") +
                "\r\nLocation: rtsp://127.0.0.1:" + QByteArray::number(other.port()) +
                "/other\r\n\r\n");
    const RtspMessage request = other.requests(1)[0];
    EXPECT_EQ(request.uri(), "rtsp://127.0.0.1:" + QByteArray::number(other.port()) + "/other");
    other.send("RTSP/1.0 404 Not Found\r\nCSeq: " + request.value("CSeq") + "\r\n\r\n");
    EXPECT_TRUE(engineReceives("RTSP/1.0 404 Not Found\r\nCSeq: 4\r\n"));
}

TEST_F(TcpCameraLinkTest, CameraIsNotReadWhileTheEngineDoesNotRead) {
    open(camera.address());
    beginSession();
    engine.setReadBufferSize(1);
    const QByteArray packet = QByteArray::fromHex("2400fff0") + QByteArray(0xfff0, 'x');
    constexpr qint64 flood = 100 * 1024 * 1024;
    for (qint64 sent = 0; sent < flood; sent += packet.size())
        camera.send(packet);
    // The queues of the system hold some megabytes; the rest must stay with the camera.
    qint64 left = flood;
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            left = camera.connection->bytesToWrite();
            return left < flood / 2;
        },
        2000))
        << left;
    engine.setReadBufferSize(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            engine.readAll();
            return camera.connection->bytesToWrite() < left - 4 * packet.size();
        },
        20'000));
}

TEST_F(TcpCameraLinkTest, LookUpThatHangsDelaysNothing) {
    auto gate = std::make_shared<std::mutex>();
    gate->lock();
    link = TcpCameraLink::open(*cameraEndpoint(QStringLiteral("rtsp://name.example/live")), queue,
                               {}, [gate](const std::string &, std::uint16_t) -> LookupResult {
                                   const std::scoped_lock lock(*gate);
                                   return tl::unexpected(LookupError::noSuchName);
                               });
    connectEngine();
    sendFromEngine("OPTIONS", 1);
    link->close();
    EXPECT_TRUE(link->waitUntilClosed(2s));
    EXPECT_TRUE(engineIsDisconnected());
    gate->unlock();
}

} // namespace lumvik::test
