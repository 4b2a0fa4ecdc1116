// Connections lost under the running window are tried again: a recorder killed and started again
// on its port comes back by itself with its cameras where the operator had put them, its item
// saying meanwhile that it is being tried; the operator's Disconnect, a refused login and an
// interruption for another remote are not tried again, and Disconnect or Delete end the trying.
#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "app/ProgramFolder.h"
#include "connection/CConnectionManager.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServerList.h"
#include "connection/CTreeCtrlEx.h"
#include "connection/ConnectionMenus.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"
#include "ubo/protocol/Socket.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Panel = CDialogConnectionControl;

class ReconnectE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 4-camera recorder: its cameras take divisions 1 to 4 of the 16 at login.
        ASSERT_TRUE(recorder.start({"--model", "13"})) << recorder.log();
        port = recorder.port();
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        ASSERT_TRUE(SeedServerList({{"Loopback", port}}, keyring));
        CMessageBox::SetResponderForTests([this](const QString& text, const QString& caption) {
            shown.push_back(text);
            return caption == QStringLiteral("Confirm Delete") || caption == QStringLiteral("Confirm Exit")
                       ? QMessageBox::Yes
                       : QMessageBox::Ok;
        });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    Panel* Tree() const { return dialog->ConnectionPanel(); }
    QTreeWidgetItem* RecorderItem() const { return Tree()->ItemOfSlot(0); }
    int Icon() const { return Panel::IconOf(RecorderItem()); }
    std::string ItemText() const {
        return RecorderItem()->data(0, Qt::AccessibleTextRole).toString().toStdString();
    }
    // The operator's command on the recorder's item (its context menu or the panel's toolbar).
    void Choose(int command) {
        Tree()->Tree()->setCurrentItem(RecorderItem());
        dialog->OnCommand(command);
    }
    bool Connected() const {
        const RecorderEntry* entry = state.recorders[0].load();
        return entry && entry->connected &&
               (Icon() == Panel::IconRecorderActive || Icon() == Panel::IconRecorderConnected);
    }
    // Whether the recorder's item shows it disconnected and not being tried.
    bool ShownDisconnected() const {
        return Icon() == Panel::IconRecorder && dialog->Connections()->Server(0) == nullptr;
    }

    // What a screen reader reads for division d.
    std::string Division(int d) const {
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(dialog->VideoArea());
        QAccessibleInterface* division = area ? area->child(d) : nullptr;
        return division ? division->text(QAccessible::Description).toStdString() : std::string();
    }
    // Division d's part of the display's picture.
    QImage Picture(int d) const {
        const WinRect area = dialog->DirectXDisplay()->VideoArea();
        const WinRect r = state.divisions[d].rect.Load();
        return dialog->DirectXDisplay()->Composition().copy(r.left - area.left, r.top - area.top, r.Width(),
                                                            r.Height());
    }
    // Drags camera `camera` (from 1) of the recorder's item onto division d.
    void DropCamera(int camera, int d) {
        const WinRect r = state.divisions[d].rect.Load();
        Tree()->Drop(RecorderItem()->child(camera - 1),
                     QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    void Kill() {
        ASSERT_EQ(::kill(recorder.pid(), SIGKILL), 0);
        recorder.stop(); // reaps it
    }
    void Restart() {
        ASSERT_TRUE(recorder.start({"--model", "13", "--port", std::to_string(port)})) << recorder.log();
    }
    std::string Shown() const { return shown.empty() ? std::string() : shown.back().toStdString(); }

    ubo::recorder::RecorderProcess recorder;
    int port = 0;
    QTemporaryDir folder;
    SharedState state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
    std::vector<QString> shown;
};

TEST_F(ReconnectE2ETest, AKilledRecorderComesBackByItselfWithItsCamerasWhereTheyWere) {
    Choose(ID_CONNECTION_CONNECT);
    ASSERT_TRUE(WaitFor([&] { return Connected() && state.Mode() == ViewMode::Live; })) << Shown();
    // The operator puts camera 1 in division 10 and camera 2 in division 15; divisions 1 and 2,
    // where a login would put them, stay empty.
    DropCamera(1, 9);
    DropCamera(2, 14);
    ASSERT_EQ(Division(9), "Camera 1, Loopback");
    ASSERT_EQ(Division(14), "Camera 2, Loopback");
    ASSERT_EQ(Division(0), "No camera");

    Kill();
    ASSERT_TRUE(WaitFor([&] { return Icon() == Panel::IconRecorderRetrying; })) << "icon " << Icon();
    EXPECT_EQ(ItemText(), "Loopback, connection lost, trying again");
    EXPECT_EQ(RecorderItem()->toolTip(0), QStringLiteral("Connection lost: trying to connect again"));
    EXPECT_EQ(Division(9), "No camera");
    // With no recorder left the window is idle: no picture stays that could pass for a live one.
    ASSERT_EQ(Picture(9).size(), Picture(5).size());
    EXPECT_TRUE(WaitFor([&] { return Picture(9) == Picture(5); })) << "the last picture stays";
    // Logins into the void meanwhile (1 s, then 2 s apart) keep it so, without a word.
    const std::size_t messages = shown.size();
    Pump(3500);
    EXPECT_EQ(Icon(), Panel::IconRecorderRetrying);
    EXPECT_EQ(shown.size(), messages) << Shown();

    Restart();
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << "icon " << Icon() << " " << Shown();
    EXPECT_EQ(ItemText(), "Loopback, connected, active");
    EXPECT_EQ(state.Mode(), ViewMode::Live);
    // The pictures carry their titles and label from the first one on, as after a login.
    EXPECT_EQ(state.channelLabels.Live(0).title.toStdString(), "Camera 1");
    EXPECT_EQ(state.channelLabels.Live(3).label.toStdString(), "Server:Loopback");
    const std::pair<int, const char*> places[] = {{9, "Camera 1, Loopback"}, {14, "Camera 2, Loopback"},
                                                  {2, "Camera 3, Loopback"}, {3, "Camera 4, Loopback"},
                                                  {0, "No camera"},          {1, "No camera"}};
    for (const auto& [d, text] : places)
        EXPECT_EQ(Division(d), text) << "division " << d + 1;
    // Pictures again, in the divisions of the cameras.
    const int drawn = dialog->DirectXDisplay()->FramesDrawn();
    EXPECT_TRUE(WaitFor([&] { return dialog->DirectXDisplay()->FramesDrawn() > drawn + 20; }));
    EXPECT_EQ(recorder.control("clients"), "ok 1");
    for (const QString& text : shown)
        EXPECT_FALSE(text.startsWith(QStringLiteral("Connection failed"))) << text.toStdString();
}

// Each closing ends with the recorder's item disconnected and no login after it.
TEST_F(ReconnectE2ETest, ClosingsThatAreNotTriedAgain) {
    struct Case {
        const char* what;
        std::function<void()> close;
        const char* message; // the last message shown, "" for none
    };
    const Case cases[] = {
        {"the operator's Disconnect", [&] { Choose(ID_CONNECTION_DISCONNECT); }, ""},
        {"the recorder taken for another remote",
         [&] { EXPECT_EQ(recorder.control("disconnect remote"), "ok"); },
         "The connection has been interrupted by another Remote."},
        // The recorder's administrator changes the password and drops the connection: the login
        // of the trying is refused.
        {"a wrong password",
         [&] {
             EXPECT_EQ(recorder.control("setup-password ADMIN 9999"), "ok");
             EXPECT_EQ(recorder.control("disconnect plain"), "ok");
         },
         "Connection failed.Wrong Password."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        Choose(ID_CONNECTION_CONNECT);
        ASSERT_TRUE(WaitFor([&] { return Connected(); })) << Shown();
        c.close();
        ASSERT_TRUE(WaitFor([&] {
            return ShownDisconnected() && shown.size() == (*c.message ? 1u : 0u) &&
                   recorder.control("clients") == "ok 0";
        })) << "icon "
            << Icon() << " " << Shown();
        if (*c.message) {
            EXPECT_EQ(shown.back(), QString::fromLatin1(c.message));
        }
        // Longer than the first pauses of the trying: no login comes.
        Pump(2500);
        EXPECT_TRUE(ShownDisconnected()) << "icon " << Icon();
        EXPECT_EQ(recorder.control("clients"), "ok 0");
        EXPECT_EQ(shown.size(), *c.message ? 1u : 0u) << Shown();
    }
}

TEST_F(ReconnectE2ETest, DisconnectOrDeleteEndTheTrying) {
    for (const int command : {int(ID_CONNECTION_DISCONNECT), int(ID_CONNECTION_DELETE)}) {
        SCOPED_TRACE(command);
        Choose(ID_CONNECTION_CONNECT);
        ASSERT_TRUE(WaitFor([&] { return Connected(); })) << Shown();
        Kill();
        ASSERT_TRUE(WaitFor([&] { return Icon() == Panel::IconRecorderRetrying; }));
        // The item's menu offers Disconnect while it is tried.
        Tree()->Tree()->setCurrentItem(RecorderItem());
        const auto menu = ConnectionMenuFor(state.Mode(), state.recorders[0].load(), state);
        ASSERT_TRUE(menu);
        for (const MenuItemSpec& item : menu->items) {
            if (item.id == ID_CONNECTION_DISCONNECT) {
                EXPECT_TRUE(item.enabled);
            }
        }

        Choose(command);
        Restart();
        if (command == ID_CONNECTION_DISCONNECT) {
            EXPECT_TRUE(ShownDisconnected()) << "icon " << Icon();
        } else {
            EXPECT_EQ(RecorderItem(), nullptr) << "the recorder is still listed";
            EXPECT_EQ(dialog->Connections()->Server(0), nullptr);
        }
        Pump(2500);
        EXPECT_EQ(recorder.control("clients"), "ok 0");
    }
}

// The names of this process's threads; a connection thread is named after its slot.
std::vector<std::string> ConnectionThreads() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("CServer", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Exit while the trying's login waits on a recorder that took the connection and never answers:
// the login is given up, and the window's close returns with every connection thread ended and the
// recorder's side of the login closed.
TEST_F(ReconnectE2ETest, ExitWhileALoginOfTheTryingWaitsEndsEveryConnectionThread) {
    Choose(ID_CONNECTION_CONNECT);
    ASSERT_TRUE(WaitFor([&] { return Connected(); })) << Shown();
    Kill();
    // On the recorder's port now: a peer that takes connections into its backlog and says nothing.
    int silent = ubo::proto::listenTcp("127.0.0.1", port);
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(WaitFor([&] { return ubo::proto::waitReadable(silent, 0) == 1; })) << "no login came";
    ASSERT_TRUE(dialog->Connections()->IsRetrying(state.recorders[0].load()));
    EXPECT_EQ(ConnectionThreads(), std::vector<std::string>{"CServer 0"});

    int finished = 0;
    QObject::connect(dialog.get(), &CMainDialog::finished, [&] { ++finished; });
    qobject_cast<QAbstractButton*>(dialog->Control(IDC_EXIT))->click();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(ConnectionThreads().empty());
    // The login's connection is closed: the peer reads its end.
    const int login = ::accept(silent, nullptr, nullptr);
    ASSERT_GE(login, 0);
    char byte;
    EXPECT_EQ(::recv(login, &byte, 1, 0), 0);
    ::close(login);
    ::close(silent);
}

} // namespace
