// Tests starting the program while it is already running, both from the command line and over the
// session bus, which desktop menus use.

#include "fakes/PrivateBus.h"
#include "system/harness/ChildProcess.h"
#include "system/harness/EditorFixture.h"
#include "system/harness/NetworkNamespace.h"
#include "system/harness/Pixels.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLocalServer>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace lumvik::test {
namespace {

using namespace std::chrono_literals;

const QString busName = QStringLiteral("com.tandrel.Lumvik");

/// Records the activation requests that programs send to the window manager.
class ActivationRequests {
  public:
    explicit ActivationRequests(const QString &display)
        : m_connection(xcb_connect(display.toLatin1().constData(), nullptr), &xcb_disconnect) {
        const QByteArray name = "_NET_ACTIVE_WINDOW";
        const auto request = xcb_intern_atom(m_connection.get(), 0,
                                             static_cast<std::uint16_t>(name.size()), name.data());
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection.get(), request, nullptr), &std::free);
        m_type = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const xcb_setup_t *setup = xcb_get_setup(m_connection.get());
        xcb_change_window_attributes(m_connection.get(), xcb_setup_roots_iterator(setup).data->root,
                                     XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection.get());
    }
    /// Returns the latest time stamp with which `window` asked to be activated, in milliseconds of
    /// the X server's clock. Returns 0 if `window` has never asked.
    [[nodiscard]] std::uint32_t latest(xcb_window_t window) {
        using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;
        while (const Event event{xcb_poll_for_event(m_connection.get()), &std::free}) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            xcb_client_message_event_t message{};
            std::memcpy(&message, event.get(), sizeof message);
            if (message.type == m_type)
                m_latest[message.window] =
                    std::max(m_latest[message.window], message.data.data32[1]);
        }
        return m_latest.value(window);
    }

  private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_atom_t m_type = XCB_ATOM_NONE;
    QHash<xcb_window_t, std::uint32_t> m_latest;
};

/// Runs without a session bus and with an empty camera list, since no camera is needed to bring a
/// window to the front.
class SecondStartTest : public EditorFixture {
  protected:
    void start() {
        ASSERT_NO_FATAL_FAILURE(startViewer());
        ASSERT_TRUE(eventually(20s, [this] { return viewer->hasFocus(); }));
        // The viewer asks to be activated when its window is mapped, before it draws. An activation
        // request that arrives late would restore a window that a test has minimised.
        const auto showsText = [](const QImage &picture) {
            return testing::AssertionResult(shareOfLightPixels(picture, picture.rect(), 60) > 0);
        };
        ASSERT_TRUE(screen.waitUntil(viewer->window(), showsText, 20s))
            << "the viewer does not draw";
    }
    /// Covers the viewer with a window of another program, which takes the keyboard focus.
    void cover() {
        ASSERT_TRUE(startWhiteWindow(desktop.area()));
        ASSERT_TRUE(eventually(20s, [this] { return whiteWindow->hasFocus(); }));
        ASSERT_FALSE(isInFront());
    }
    [[nodiscard]] bool isInFront() const {
        const QList<xcb_window_t> windows = desktop.x().viewableWindows();
        return windows.lastIndexOf(viewer->window()) >
               (whiteWindow ? windows.lastIndexOf(whiteWindow->window()) : -1);
    }
    [[nodiscard]] testing::AssertionResult comesToTheFront() {
        const bool came = eventually(20s, [this] { return viewer->hasFocus() && isInFront(); });
        return came ? testing::AssertionSuccess()
                    : testing::AssertionFailure() << "the viewer stays behind";
    }
    /// Starts a second instance.
    [[nodiscard]] testing::AssertionResult
    startAgain(const QStringList &arguments = {}, const ViewerProcess::Variables &variables = {}) {
        QProcessEnvironment environment = home.environment(desktop.environment());
        for (const auto &[name, value] : viewerVariables + variables)
            environment.insert(name, value);
        second = std::make_unique<ChildProcess>(QStringLiteral("the second viewer"), environment);
        return second->start(QStringLiteral(LUMVIK_VIEWER_PROGRAM), arguments);
    }
    /// Waits until the second instance has handed over its request and exited.
    void expectSecondInstanceEnds(int status = 0) {
        ASSERT_TRUE(second->waitForExit(30s));
        EXPECT_EQ(second->exitStatus(), status)
            << second->standardError().join(u'\n').toStdString();
        EXPECT_TRUE(viewer->process().isRunning());
    }

    std::unique_ptr<ChildProcess> second;
};

TEST_F(SecondStartTest, BringsTheRunningInstanceToTheFront) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(cover());
    ASSERT_TRUE(startAgain());
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    EXPECT_TRUE(comesToTheFront());
    ASSERT_NO_FATAL_FAILURE(endViewer());
}

TEST_F(SecondStartTest, RestoresTheMinimisedWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    xdotool(desktop, {QStringLiteral("windowminimize"), QString::number(viewer->window())});
    ASSERT_TRUE(eventually(20s, [this] { return !desktop.x().isViewable(viewer->window()); }));
    ASSERT_TRUE(startAgain());
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    EXPECT_TRUE(comesToTheFront());
}

TEST_F(SecondStartTest, HandsOverTheStartupIdOfItsLauncher) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(cover());
    // Launchers put a time stamp into the startup ID, so this startup ID contains one.
    ASSERT_TRUE(startAgain({}, {{QStringLiteral("DESKTOP_STARTUP_ID"),
                                 QStringLiteral("panel \"1\"_TIME4294967295")}}));
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    EXPECT_TRUE(comesToTheFront());
}

TEST_F(SecondStartTest, OpensTheEditorInTheRunningInstance) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startAgain({QStringLiteral("--camera-addresses")}));
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    ASSERT_NO_FATAL_FAILURE(waitForEditor());
    // With the editor open, a second start gives the keyboard focus to the editor.
    ASSERT_NO_FATAL_FAILURE(cover());
    ActivationRequests requests(desktop.display());
    ASSERT_TRUE(startAgain());
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    EXPECT_TRUE(eventually(20s, [this] { return editorHasFocus(); }));
    EXPECT_TRUE(isInFront());
    // Strict window managers reject an activation request whose time stamp is older than that of
    // the last activation.
    EXPECT_GT(requests.latest(viewer->window()), 0U);
    EXPECT_GE(requests.latest(editor), requests.latest(viewer->window()));
}

TEST_F(SecondStartTest, FirstInstanceOpensTheEditorOnRequest) {
    viewer = std::make_unique<ViewerProcess>(desktop, home);
    ASSERT_TRUE(viewer->process().start(QStringLiteral(LUMVIK_VIEWER_PROGRAM),
                                        {QStringLiteral("--camera-addresses")}));
    ASSERT_TRUE(viewer->waitForWindow(QStringLiteral("Lumvik"), 60s));
    ASSERT_NO_FATAL_FAILURE(waitForEditor());
}

TEST_F(SecondStartTest, StartAtLoginDoesNotTakeTheKeyboard) {
    ASSERT_TRUE(startWhiteWindow(QRect(0, 0, 200, 200)));
    ASSERT_TRUE(eventually(20s, [this] { return whiteWindow->hasFocus(); }));
    home.setPreference(QStringLiteral("staysOnTop"), QStringLiteral("true"));
    viewer = std::make_unique<ViewerProcess>(desktop, home, viewerVariables);
    ASSERT_TRUE(viewer->process().start(QStringLiteral(LUMVIK_VIEWER_PROGRAM),
                                        {QStringLiteral("--at-login")}));
    ASSERT_TRUE(viewer->waitForWindow(QStringLiteral("Lumvik"), 60s));
    ASSERT_TRUE(screen.waitUntil(
        viewer->window(),
        [](const QImage &picture) {
            return testing::AssertionResult(shareOfLightPixels(picture, picture.rect(), 60) > 0);
        },
        20s));
    EXPECT_TRUE(always(1s, [this] { return whiteWindow->hasFocus(); }));
    EXPECT_TRUE(viewer->isAbove());
    // The running instance stays where it is if it is started at login once more.
    xdotool(desktop, {QStringLiteral("windowminimize"), QString::number(viewer->window())});
    ASSERT_TRUE(eventually(20s, [this] { return !desktop.x().isViewable(viewer->window()); }));
    ASSERT_TRUE(startAgain({QStringLiteral("--at-login")}));
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    EXPECT_TRUE(always(500ms, [this] { return !desktop.x().isViewable(viewer->window()); }));
    ASSERT_TRUE(startAgain());
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    EXPECT_TRUE(comesToTheFront());
}

TEST_F(SecondStartTest, StartsNormallyAfterTheRunningInstanceWasKilled) {
    ASSERT_NO_FATAL_FAILURE(start());
    viewer->process().sendSignal(SIGKILL);
    ASSERT_TRUE(viewer->process().waitForExit(20s));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(endViewer());
}

TEST_F(SecondStartTest, TakesOverFromAnInstanceThatIsTerminating) {
    ASSERT_NO_FATAL_FAILURE(start());
    viewer->process().sendSignal(SIGTERM);
    std::unique_ptr<ViewerProcess> first = std::move(viewer);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(first->exitsInOrder(20s));
}

TEST_F(SecondStartTest, TakesOverFromAnInstanceThatTheUserQuits) {
    ASSERT_NO_FATAL_FAILURE(start());
    keyboard.press(QStringLiteral("ctrl+q"));
    std::unique_ptr<ViewerProcess> first = std::move(viewer);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(first->exitsInOrder(20s));
}

TEST_F(SecondStartTest, ReportsThatTheRunningInstanceDoesNotRespond) {
    ASSERT_NO_FATAL_FAILURE(start());
    viewer->process().sendSignal(SIGSTOP);
    ASSERT_TRUE(startAgain());
    const auto alert = [this]() -> xcb_window_t {
        for (const xcb_window_t each : desktop.x().viewableWindows()) {
            if (desktop.x().processId(each) == second->processId() &&
                desktop.x().focusedWindow() == each)
                return each;
        }
        return XCB_NONE;
    };
    EXPECT_TRUE(eventually(40s, [&] { return alert() != XCB_NONE; })) << "no alert";
    keyboard.press(QStringLiteral("Return"));
    const auto ended = second->waitForExit(20s);
    viewer->process().sendSignal(SIGCONT);
    ASSERT_TRUE(ended);
    EXPECT_EQ(second->exitStatus(), 1);
    EXPECT_TRUE(second->standardError().join(u'\n').contains(
        QStringLiteral("Lumvik is already running, but does not respond.")));
}

TEST_F(SecondStartTest, InvalidCommandLineDoesNotDisturbTheRunningInstance) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(cover());
    ASSERT_TRUE(startAgain({QStringLiteral("rtsp://user:Secret@127.0.0.1/")}));
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds(2));
    EXPECT_FALSE(second->standardError().join(u'\n').contains(QStringLiteral("Secret")));
    EXPECT_FALSE(isInFront());
}

/// Runs with a private session bus.
class SessionBusTest : public SecondStartTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SecondStartTest::SetUp());
        ASSERT_TRUE(bus.isRunning());
        viewerVariables.append({QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address()});
        desktopConnection.emplace(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("desktop")));
        ASSERT_TRUE(desktopConnection->isConnected());
    }
    ~SessionBusTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("desktop")); }
    [[nodiscard]] bool nameIsOwned() const {
        return desktopConnection->interface()->isServiceRegistered(busName);
    }
    void startWithName() {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(eventually(20s, [this] { return nameIsOwned(); }));
    }
    void call(const QString &method, const QVariantList &arguments) const {
        QDBusMessage message =
            QDBusMessage::createMethodCall(busName, QStringLiteral("/com/tandrel/Lumvik"),
                                           QStringLiteral("org.freedesktop.Application"), method);
        message.setArguments(arguments);
        const QDBusPendingCall pending = desktopConnection->asyncCall(message);
        ASSERT_TRUE(eventually(20s, [&] { return pending.isFinished(); }));
        EXPECT_EQ(pending.reply().type(), QDBusMessage::ReplyMessage)
            << pending.reply().errorMessage().toStdString();
    }

    PrivateBus bus;
    std::optional<QDBusConnection> desktopConnection;
};

TEST_F(SessionBusTest, ActivateCallBringsTheWindowToTheFront) {
    ASSERT_NO_FATAL_FAILURE(startWithName());
    ASSERT_NO_FATAL_FAILURE(cover());
    ASSERT_NO_FATAL_FAILURE(call(QStringLiteral("Activate"), {QVariantMap()}));
    EXPECT_TRUE(comesToTheFront());
}

TEST_F(SessionBusTest, CameraAddressesActionOpensTheEditor) {
    ASSERT_NO_FATAL_FAILURE(startWithName());
    ASSERT_NO_FATAL_FAILURE(
        call(QStringLiteral("ActivateAction"),
             {QStringLiteral("camera-addresses"), QVariantList(), QVariantMap()}));
    ASSERT_NO_FATAL_FAILURE(waitForEditor());
}

TEST_F(SessionBusTest, CheckForUpdatesActionStartsACheck) {
    // Without a network the check fails at once.
    if (const QString obstacle = NetworkNamespace::obstacle(); !obstacle.isNull())
        GTEST_SKIP() << obstacle.toStdString();
    NetworkNamespace network;
    ASSERT_TRUE(network.start());
    viewerLauncher = network.launcher();
    ASSERT_NO_FATAL_FAILURE(startWithName());
    ASSERT_NO_FATAL_FAILURE(
        call(QStringLiteral("ActivateAction"),
             {QStringLiteral("check-for-updates"), QVariantList(), QVariantMap()}));
    EXPECT_TRUE(dialogAppears());
    viewer.reset(); // The viewer must end before its network namespace does.
}

TEST_F(SessionBusTest, SecondStartBringsTheRunningInstanceToTheFront) {
    ASSERT_NO_FATAL_FAILURE(startWithName());
    ASSERT_NO_FATAL_FAILURE(cover());
    ASSERT_TRUE(startAgain());
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    EXPECT_TRUE(comesToTheFront());
}

TEST_F(SessionBusTest, BusNameIsReleasedOnExit) {
    ASSERT_NO_FATAL_FAILURE(startWithName());
    ASSERT_NO_FATAL_FAILURE(endViewer());
    EXPECT_TRUE(eventually(20s, [this] { return !nameIsOwned(); }));
}

/// Uses a session bus that accepts connections but never replies.
class UnresponsiveSessionBusTest : public SecondStartTest {
  protected:
    void offerUnresponsiveBus() {
        ASSERT_TRUE(unresponsiveBus.listen(folder.filePath(QStringLiteral("bus"))));
        viewerVariables.append({QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                QStringLiteral("unix:path=") + unresponsiveBus.fullServerName()});
    }

  private:
    const QTemporaryDir folder;
    QLocalServer unresponsiveBus;
};

TEST_F(UnresponsiveSessionBusTest, SecondStartIsNotDelayed) {
    ASSERT_NO_FATAL_FAILURE(offerUnresponsiveBus());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startAgain({QStringLiteral("--camera-addresses")}));
    ASSERT_NO_FATAL_FAILURE(expectSecondInstanceEnds());
    ASSERT_NO_FATAL_FAILURE(waitForEditor());
    ASSERT_NO_FATAL_FAILURE(endViewer());
}

TEST_F(UnresponsiveSessionBusTest, StartIsNotDelayedWhenTheSessionBusIsDisabled) {
    ASSERT_NO_FATAL_FAILURE(offerUnresponsiveBus());
    viewerVariables.append({QStringLiteral("LUMVIK_SESSION_BUS"), QStringLiteral("no")});
    // If Qt connected to the unresponsive session bus, it would wait for longer than the start may
    // take.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(endViewer());
}

} // namespace
} // namespace lumvik::test
