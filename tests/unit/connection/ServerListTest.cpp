/*
 * Runs CServerList through adding, editing, deleting and reloading recorders, with a scripted user
 * interface in place of real dialogs. A test queues dialog answers, calls the list, and then looks
 * at four places: the returned slot or -1, the entry pointers and count published in SharedState,
 * the messages shown, and the file and keyring contents. Answers are used up in order, so they
 * must be queued before the call that needs them.
 */
#include "FakeCredentialStore.h"
#include "app/FixedText.h"
#include "connection/CServerList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the server list's questions from a script: each dialog either fills fields and
// presses OK or cancels.
class ScriptedUi : public IServerListUi {
public:
    struct Dialog {
        bool ok;
        QString name, address, port;
    };
    // An exhausted script counts as a cancelled dialog, so a test that queues nothing gets a
    // refusal. The entry is touched only after the OK check, and the counter includes cancelled
    // runs.
    bool RunConnectionDialog(RecorderEntry& entry, const RecorderSlots&, int) override {
        ++dialogsRun;
        if (dialogs.empty())
            return false;
        const Dialog d = dialogs.front();
        dialogs.pop_front();
        if (!d.ok)
            return false;
        SetField(entry.name, d.name);
        SetField(entry.address, d.address);
        SetField(entry.port, d.port);
        return true;
    }
    void ShowMessage(const QString& text, const QString&) override { messages.push_back(text); }
    bool Confirm(const QString& text, const QString& caption) override {
        messages.push_back(text);
        captions.push_back(caption);
        return confirm;
    }

    std::deque<Dialog> dialogs;
    std::vector<QString> messages;
    std::vector<QString> captions;
    bool confirm = true;
    int dialogsRun = 0;
};

class ServerListTest : public ::testing::Test {
protected:
    // The list works on the fixture's state, keyring and ui, so it must be destroyed before them;
    // a list held in a test's local variable is, because the fixture outlives the test body.
    std::unique_ptr<CServerList> Open() {
        auto list = std::make_unique<CServerList>(state, &keyring, ui);
        list->Load(dir.path(), ServerRecordFormat::Current);
        return list;
    }
    int Add(CServerList& list, const QString& name, int n) {
        ui.dialogs.push_back({true, name, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("6100")});
        return list.AddServer();
    }
    QByteArray File() const {
        QFile f(dir.filePath(QStringLiteral("User.cfg")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    SharedState state;
    FakeCredentialStore keyring;
    ScriptedUi ui;
};

TEST_F(ServerListTest, AddingToAFullListOnlyShowsTheLimit) {
    auto list = Open();
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(Add(*list, QStringLiteral("R%1").arg(i), i), i);
    ui.dialogsRun = 0;
    // The seventeenth add is refused before the dialog opens, so its scripted answer stays in the
    // queue.
    EXPECT_EQ(Add(*list, QStringLiteral("R16"), 16), -1);
    EXPECT_EQ(ui.dialogsRun, 0);
    EXPECT_EQ(ui.messages.back(), QStringLiteral("The maximum number in Server List has been reached."));
    EXPECT_EQ(state.recorderCount.load(), 16);
}

TEST_F(ServerListTest, DeletedSlotIsReusedAndARestartPacksTheList) {
    auto list = Open();
    for (int i = 0; i < 5; ++i)
        Add(*list, QStringLiteral("R%1").arg(i), i);
    ASSERT_EQ(list->DeleteServer(2), 2);
    EXPECT_EQ(ui.captions.back(), QStringLiteral("Confirm Delete"));
    EXPECT_EQ(state.recorders[2].load(), nullptr);
    EXPECT_EQ(state.recorderCount.load(), 4);

    // The add takes the free slot 2 rather than appending at 5, and the published entry carries
    // that number.
    EXPECT_EQ(Add(*list, QStringLiteral("New"), 9), 2);
    EXPECT_EQ(state.recorders[2].load()->slot, 2);

    // Delete 1 to leave a gap, then restart: file order is slot order, packed from 0.
    list->DeleteServer(1);
    list.reset();
    SharedState fresh;
    CServerList again(fresh, &keyring, ui);
    again.Load(dir.path(), ServerRecordFormat::Current);
    // Before the restart the slots held R0, nothing, New, R3 and R4; the gap at 1 closes, so New
    // moves from 2 to 1 and R4 from 4 to 3.
    const char* expected[] = {"R0", "New", "R3", "R4"};
    ASSERT_EQ(fresh.recorderCount.load(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Field(again.Entry(i)->name), QString::fromLatin1(expected[i]));
        EXPECT_EQ(again.Entry(i)->slot, i);
        // The shared state points at the entry the list owns, not at a copy.
        EXPECT_EQ(fresh.recorders[i].load(), again.Entry(i));
    }
}

TEST_F(ServerListTest, CancelledAddAndRefusedDeleteChangeNothing) {
    auto list = Open();
    Add(*list, QStringLiteral("Keep"), 1);
    const QByteArray before = File();

    ui.dialogs.push_back({false, {}, {}, {}});
    EXPECT_EQ(list->AddServer(), -1);
    ui.confirm = false;
    EXPECT_EQ(list->DeleteServer(0), -1);
    EXPECT_EQ(state.recorderCount.load(), 1);
    EXPECT_EQ(state.recorders[1].load(), nullptr);
    EXPECT_EQ(File(), before);
}

TEST_F(ServerListTest, ConnectedRecordersAreNeitherEditedNorDeleted) {
    auto list = Open();
    Add(*list, QStringLiteral("Live"), 1);
    list->Entry(0)->connected = 1;
    ui.dialogsRun = 0;
    EXPECT_EQ(list->EditServer(0), -1);
    EXPECT_EQ(ui.messages.back(), QStringLiteral("You must disconnect before editing server information."));
    // Confirm would answer yes here, so the refusal comes from the connected flag.
    EXPECT_EQ(list->DeleteServer(0), -1);
    EXPECT_EQ(ui.messages.back(), QStringLiteral("Please disconnect before delete"));
    EXPECT_EQ(ui.dialogsRun, 0);
    EXPECT_NE(state.recorders[0].load(), nullptr);
}

TEST_F(ServerListTest, EditingMovesThePasswordToTheNewName) {
    auto list = Open();
    ui.dialogs.push_back({true, QStringLiteral("Old"), QStringLiteral("10.0.0.1"), QStringLiteral("6100")});
    list->AddServer();
    // The scripted dialog carries no password, so it is set on the entry directly; the next
    // accepted edit stores it.
    SetField(list->Entry(0)->password, QStringLiteral("1234"));
    list->EditServer(0); // no dialog scripted: cancelled, nothing saved
    ui.dialogs.push_back({true, QStringLiteral("Old"), QStringLiteral("10.0.0.1"), QStringLiteral("6100")});
    list->EditServer(0);
    EXPECT_EQ(keyring.secrets.value(QStringLiteral("Old@10.0.0.1")), QStringLiteral("1234"));

    ui.dialogs.push_back(
        {true, QStringLiteral("Renamed"), QStringLiteral("10.0.0.1"), QStringLiteral("6100")});
    // The keyring key is built from name and address, so a rename has to drop the secret under Old
    // and store it again under Renamed.
    list->EditServer(0);
    EXPECT_FALSE(keyring.secrets.contains(QStringLiteral("Old@10.0.0.1")));
    EXPECT_EQ(keyring.secrets.value(QStringLiteral("Renamed@10.0.0.1")), QStringLiteral("1234"));

    list->DeleteServer(0);
    EXPECT_TRUE(keyring.secrets.isEmpty());
}

TEST_F(ServerListTest, AnUnreadableFileIsReportedAndNeverWrittenOver) {
    // A directory in place of the file makes the load fail; the add that follows has to leave it
    // in place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("User.cfg")));
    auto list = Open();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("could not be read")));
    Add(*list, QStringLiteral("New"), 1);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("User.cfg"))).isDir());
}

TEST_F(ServerListTest, AnUnreachableKeyringIsReportedOnce) {
    keyring.available = false;
    auto list = Open();
    Add(*list, QStringLiteral("A"), 1);
    // Set after the save for A, so the saves for B and C both meet a password that the keyring
    // cannot take; still, one message appears.
    SetField(list->Entry(0)->password, QStringLiteral("1234"));
    Add(*list, QStringLiteral("B"), 2);
    Add(*list, QStringLiteral("C"), 3);
    const auto keyringMessages = std::count_if(ui.messages.begin(), ui.messages.end(), [](const QString& m) {
        return m.contains(QStringLiteral("keyring"));
    });
    EXPECT_EQ(keyringMessages, 1);
    EXPECT_FALSE(File().contains("1234"));
    EXPECT_EQ(Field(list->Entry(0)->password), QStringLiteral("1234")) << "kept for this run";
}

} // namespace
