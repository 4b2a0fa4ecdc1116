// Connection threads against a real ubo-recorder on loopback: logins, frames reaching the display,
// recorder events and disconnection as the operator sees them.
#include "EventLoopWait.h"
#include "StandInConnections.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "connection/CConnectionManager.h"
#include "connection/CServer.h"
#include "connection/IConnectionHost.h"
#include "connection/ServerListFile.h"
#include "controls/CMessageBox.h"
#include "display/CDisplayThread.h"
#include "display/FramePacket.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace {

// A display thread that only notes which frames reached it.
class RecordingDisplay final : public CDisplayThread {
public:
    RecordingDisplay() : CDisplayThread(QStringLiteral("display")) {
        Messages().On(WM_FRAME_READY, [this](AppMessage& m) {
            // The frame mutex is held for the whole handler because the packet is read through a
            // pointer. Only plain numbers are copied out, so nothing here refers to the packet
            // afterwards. It is taken before m_lock; keep that order if another path ever needs
            // both.
            std::lock_guard frameLock(FrameMutex());
            const auto* packet = m.LParamAs<const SharedFramePacket>();
            std::lock_guard lock(m_lock);
            ++m_frames;
            // One number per camera across connections: slot 0 with camera 5 gives 5, slot 1 with
            // camera 0 gives 16. The keys stay distinct as long as camera is 0 to 15.
            m_slots.insert(packet->slot * 16 + packet->header.camera);
            m_lastWidth = packet->header.width;
        });
    }
    int Frames() {
        std::lock_guard lock(m_lock);
        return m_frames;
    }
    std::set<int> Slots() {
        std::lock_guard lock(m_lock);
        return m_slots;
    }
    // Forgets the cameras seen but lets the frame count run on, so a test that wants only new
    // frames notes Frames() first and waits for the difference.
    void Reset() {
        std::lock_guard lock(m_lock);
        m_slots.clear();
    }
    int LastWidth() {
        std::lock_guard lock(m_lock);
        return m_lastWidth;
    }

private:
    // Guards the three values below, which the message handler writes while the test body polls
    // them through the getters.
    std::mutex m_lock;
    int m_frames = 0;
    int m_lastWidth = 0;
    std::set<int> m_slots;
};

// The main window's part, reduced to what the tests look at.
class FakeHost final : public IConnectionHost {
public:
    explicit FakeHost(SharedState& s) : state(s) {}
    void ReturnToLive() override { ++returnedToLive; }
    // Hands the reason straight back to the manager, so it needs the manager pointer to be set;
    // there is no null check.
    void SetPendingDisconnectReason(int slot, const QString& reason) override {
        manager->SetPendingReason(slot, reason);
    }
    void StopPlayback() override {}
    void StartPacingRedraw(int) override {}
    void ApplyActiveAccountGroup() override { ++rightsApplied; }
    void FailLiveBackup() override {}
    // Besides counting, it really switches the mode, since the tests read state.Mode() to see that
    // the last connection closed.
    void EnterIdle() override {
        ++idle;
        state.SetMode(ViewMode::Idle);
    }
    void LeaveFullScreen() override {}
    void DisableRecorderControls() override {}
    void RepaintVideo() override {}
    void MakeActive(RecorderEntry* entry) override { state.activeRecorder = entry; }
    void ShowConnectionState(RecorderEntry*, bool) override {}
    void CloseLoginProgress() override {}
    void RestoreWindow() override {}

    SharedState& state;
    // Null until SetUp fills it in, because the manager exists only after OpenConnections.
    CConnectionManager* manager = nullptr;
    int returnedToLive = 0;
    int rightsApplied = 0;
    int idle = 0;
};

class ConnectionTest : public ::testing::Test, protected StandInConnections {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start()) << recorder.log();
        // Answers each message box with Ok at once, so no box waits for a click, and keeps its
        // text. The order of shown is the order in which the operator would have read the
        // messages.
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return QMessageBox::Ok;
        });
        state.SetMode(ViewMode::Live);
        LayoutDivisions(state, 16, {0, 0, 800, 600});
        OpenConnections(state, host, recorder.port());
        host.manager = manager.get();
        // The display runs before its pointer is put into the state, and both happen before a test
        // calls Connect, so the first frame already finds a running receiver.
        display.start();
        state.yuvDisplay = &display;
    }

    void TearDown() override {
        // Connections go first: their threads may still reach the display through
        // state.yuvDisplay. Only then is the pointer cleared and the display stopped.
        CloseConnections(state);
        state.yuvDisplay = nullptr;
        display.Stop();
        // The responder captures this fixture, so it must not stay installed after the fixture is
        // gone.
        CMessageBox::SetResponderForTests({});
    }

    // Runs the event loop until the condition holds; false after a generous hang guard.

    bool ConnectAndWait() {
        // Connect only starts the login; its outcome arrives later through the event loop. False
        // therefore means either that the start was refused, without waiting, or that the login
        // did not complete in time.
        if (manager->Connect(&entry, CConnectionManager::ItemOf(&entry)) !=
            CConnectionManager::ConnectResult::Started)
            return false;
        return WaitFor([&] { return entry.connected == 1; });
    }

    ubo::recorder::RecorderProcess recorder;
    // Declared before host, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    SharedState state;
    FakeHost host{state};
    RecordingDisplay display;
    std::vector<QString> shown;
};

TEST_F(ConnectionTest, LoginPlacesTheCamerasAndTheirFramesReachTheDisplay) {
    ASSERT_TRUE(ConnectAndWait()) << "shown: " << (shown.empty() ? "" : shown[0].toStdString());
    EXPECT_EQ(entry.cameraCount, 16);
    EXPECT_EQ(entry.accountGroup, 1);
    EXPECT_EQ(entry.ordinal, 1);
    EXPECT_EQ(state.connectedCount.load(), 1);
    EXPECT_EQ(state.activeRecorder.load(), &entry);
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ(state.divisions[d].slot.load(), d) << "camera placed in division " << d;
    EXPECT_TRUE(state.cameraInfo.Has(0));

    // Slots() is a set, so eight different cameras must have delivered; many frames from one
    // camera count once.
    ASSERT_TRUE(WaitFor([&] { return display.Slots().size() >= 8; }));
    EXPECT_EQ(display.LastWidth(), 352);
    EXPECT_GE(host.rightsApplied, 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ConnectionTest, OnlyCamerasInVisibleDivisionsAreConverted) {
    ASSERT_TRUE(ConnectAndWait());
    // Shows division 5 alone. Login put camera 5 there, counted from 0, so the only key allowed
    // below is 0 * 16 + 5 = 5.
    state.liveDivisionCount = 1;
    state.liveZoomedDivision = 5;
    // Let frames already on their way arrive, then look only at what comes after.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    display.Reset();
    // A frame arriving between Reset and this line is missing from the ten but still lands in the
    // set, where it must be camera 5 as well.
    const int before = display.Frames();
    ASSERT_TRUE(WaitFor([&] { return display.Frames() >= before + 10; }));
    EXPECT_EQ(display.Slots(), std::set<int>{5});
}

TEST_F(ConnectionTest, LoginFailuresShowTheirTextAndLeaveNoThread) {
    struct Case {
        const char* user;
        const char* password;
        const char* text;
    };
    const Case cases[] = {
        {"ADMIN", "4444", "Connection failed.Wrong Password."},
        {"NOBODY", "1234", "Connection failed.Wrong User ID."},
    };
    for (const Case& c : cases) {
        // Without this the wait below would be satisfied at once by the previous case's text.
        shown.clear();
        SetField(entry.userName, QString::fromLatin1(c.user));
        SetField(entry.password, QString::fromLatin1(c.password));
        ASSERT_EQ(manager->Connect(&entry, &entry), CConnectionManager::ConnectResult::Started);
        ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
        EXPECT_EQ(shown[0], QString::fromLatin1(c.text));
        // Read with no further wait: by the time the failure text is seen, the slot must already
        // be free again.
        EXPECT_EQ(manager->Server(0), nullptr);
        EXPECT_EQ(entry.connected, 0);
        EXPECT_EQ(state.connectedCount.load(), 0);
    }

    // Nobody listening on the port.
    shown.clear();
    // Read before the stop, so that the entry points at a port that was in use a moment ago. The
    // user name is still the unknown one of the last case, yet the text must blame the address, as
    // no login is reached.
    const int port = recorder.port();
    recorder.stop();
    SetField(entry.port, QString::number(port));
    ASSERT_EQ(manager->Connect(&entry, &entry), CConnectionManager::ConnectResult::Started);
    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
    EXPECT_EQ(shown[0], QStringLiteral("Connection failed.Wrong IP address or Port number."));
    EXPECT_EQ(manager->Server(0), nullptr);
}

TEST_F(ConnectionTest, RecorderEventsCloseTheConnectionWithTheirReasonOnce) {
    struct Case {
        const char* command;
        const char* reason;
    };
    // All cases run against the same recorder, so each later one also shows that a new login works
    // after the previous closing.
    const Case cases[] = {
        {"disconnect power", "Remote is disconnected by power off"},
        {"timezone 60 0", "Remote is disconnected by timezone changed"},
        {"disconnect remote", "The connection has been interrupted by another Remote."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        shown.clear();
        // The previous case ended in Idle, so each round starts from Live again.
        state.SetMode(ViewMode::Live);
        ASSERT_TRUE(ConnectAndWait());
        // A prefix test: rfind with position 0 can match only at the start, so "ok" and "ok 1"
        // both give 0, while a reply with "ok" further on gives npos.
        EXPECT_EQ(recorder.control(c.command).rfind("ok", 0), 0u);
        ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
        // Leaves time for a second message to turn up; the size check after it is what proves
        // "once".
        QThread::msleep(200);
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], QString::fromLatin1(c.reason));
        EXPECT_EQ(entry.connected, 0);
        EXPECT_EQ(state.connectedCount.load(), 0);
        EXPECT_EQ(manager->Server(0), nullptr);
        EXPECT_EQ(state.activeRecorder.load(), nullptr);
        EXPECT_EQ(state.Mode(), ViewMode::Idle) << "closing the last connection returns to Idle";
        for (int d = 0; d < 16; ++d)
            EXPECT_EQ(state.divisions[d].assigned.load(), 0);
    }
}

// A recorder that goes away under a running live backup cannot finish its files: the operator is
// told so before the reason of the disconnection.
TEST_F(ConnectionTest, ARecorderLostDuringALiveBackupSaysTheFilesAreIncomplete) {
    // No backup is started here. A visible window with this title is all the test provides to
    // stand for a running one, so the title must stay exactly as it is.
    QWidget liveBackup;
    liveBackup.setWindowTitle(QStringLiteral("Live Backup"));
    liveBackup.show();
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(recorder.control("disconnect power").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitFor([&] { return shown.size() >= 2; }));
    EXPECT_EQ(shown[0], QStringLiteral("Data conversion to AVI format has been unsuccessful."));
    EXPECT_EQ(shown[1], QStringLiteral("Remote is disconnected by power off"));
}

TEST_F(ConnectionTest, AStalledStreamDisconnectsWithRemoteWasDisconnected) {
    ASSERT_TRUE(ConnectAndWait());
    EXPECT_EQ(recorder.control("stall on").rfind("ok", 0), 0u);
    // No closing reason comes from the recorder here, so the client has to notice the silence
    // itself; the wait is given its own long limit for that.
    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }, 60000));
    EXPECT_EQ(shown[0], QStringLiteral("Remote was disconnected."));
    EXPECT_EQ(entry.connected, 0);
    EXPECT_EQ(manager->Server(0), nullptr);
}

TEST_F(ConnectionTest, OperatorDisconnectsWhileTheThreadWaitsForFrames) {
    ASSERT_TRUE(ConnectAndWait());
    recorder.control("stall on");
    QThread::msleep(500); // the connection thread is now waiting in the recorder library
    manager->DisconnectEntry(&entry);
    // The slot becoming empty shows that the disconnect got through although the thread was held
    // up waiting.
    ASSERT_TRUE(WaitFor([&] { return manager->Server(0) == nullptr; }));
    EXPECT_TRUE(shown.empty()) << "the operator's disconnect shows no reason";
    EXPECT_EQ(state.connectedCount.load(), 0);
}

TEST_F(ConnectionTest, ConnectRefusesAFifthConnectionAndADuplicateEndpoint) {
    // Only the counter is set, no connection is opened: the limit is judged by this number.
    state.connectedCount = 4;
    EXPECT_EQ(manager->Connect(&entry, &entry), CConnectionManager::ConnectResult::LimitReached);
    EXPECT_EQ(shown.back(), QStringLiteral("The maximum number of remote connections has been reached."));
    // Back to zero, or the next Connect would stop at the limit and never get to the duplicate
    // check.
    state.connectedCount = 0;

    // The copy has the same address and port as entry; with another slot and connected set, it
    // passes for an open connection to the same recorder.
    RecorderEntry twin = entry;
    twin.slot = 1;
    twin.connected = 1;
    state.recorders[1] = &twin;
    EXPECT_EQ(manager->Connect(&entry, &entry), CConnectionManager::ConnectResult::AlreadyConnected);
    EXPECT_EQ(shown.back(), QStringLiteral("Already connected."));
    // twin lives on this function's stack, so the state must drop its pointer before the test
    // returns and TearDown closes the connections.
    state.recorders[1] = nullptr;
}

} // namespace
