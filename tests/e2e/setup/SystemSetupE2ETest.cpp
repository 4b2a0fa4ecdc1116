// The System page against a real ubo-recorder of the 16- and the 4-camera family, the operator's
// way: press "Setup", open the "System" tab, edit, press "Save"; then read what the recorder
// keeps (setup-dump), log in to it through the SDK with the accounts the page added and removed,
// and connect the client again after ADMIN's password changed.
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "ServerListSeed.h"
#include "SetupSteps.h"
#include "SetupTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainStatusBar.h"
#include "app/ProgramFolder.h"
#include "connection/CServerList.h"
#include "controls/CMessageBox.h"
#include "controls/CNumberEdit.h"
#include "controls/CReportListCtrl.h"
#include "setup/CDialogSetup.h"
#include "setup/CDialogUser.h"
#include "setup/CSettingsTabCtrl.h"
#include "setup/CSetupRecord.h"
#include "setup/CSystemSetupPage.h"
#include "setup/SetupCommands.h"
#include "setup/UserAccounts.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace UA = UserAccounts;

namespace {

// `model` goes to the recorder's --model argument and `version` to CSetupRecord, so both must name
// the same family, or the tests would read a dump with the wrong layout.
struct Family {
    const char* model;
    std::uint32_t version;
};

// Compared as the complete text of the only message shown, so a change of the client's wording
// must be repeated here.
const QString kAdminChanged = QStringLiteral("Remote is disconnected because Admin's Password is changed!");

// Each test calls Start() itself, because the accounts and the login differ between tests. The
// recorder, the folder and the keyring last for the whole test, while `state` and `dialog` are
// replaced when a test opens the client a second time.
class SystemSetupE2ETest : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Starts the recorder with its accounts and a client whose server list logs in to it as
    // `user` with `password`, and connects.
    void Start(std::vector<std::string> accounts = {}, const char* user = "ADMIN",
               const char* password = "1234") {
        // An account is one argument after its own --account, such as "GUEST 3333 3". With an
        // empty list none is passed, and the tests rely on the recorder taking ADMIN with 1234.
        std::vector<std::string> args{"--model", GetParam().model};
        for (const std::string& account : accounts) {
            args.push_back("--account");
            args.push_back(account);
        }
        ASSERT_TRUE(recorder.start(args)) << recorder.log();
        // Has to come before the first use of ProgramFolder below, so that the configuration and
        // the server list land in this test's temporary folder.
        ProgramFolder::SetForTests(folder.path());
        ASSERT_TRUE(QDir(ProgramFolder::Path()).mkpath(QStringLiteral("Configuration")));
        RecorderSlots entries;
        // Only slot 0 is filled; Connect() and Entry() count on that index.
        entries[0] = std::make_unique<RecorderEntry>(LoopbackEntry("Loopback", recorder.port()));
        SetField(entries[0]->userName, QString::fromLatin1(user));
        SetField(entries[0]->password, QString::fromLatin1(password));
        ASSERT_TRUE(
            SaveServerList(ServerListPath(ProgramFolder::Configuration()), entries, &keyring).written);
        // Each message box is answered Yes at once and its text is recorded, so none waits for a
        // user. Removing an account depends on this Yes. The lambda captures the fixture, which is
        // why TearDown() takes it out again.
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return QMessageBox::Yes;
        });
        OpenClient();
    }

    // The dialog is built on a reference to `state`, so an earlier dialog must already be gone
    // when this runs again: the first line destroys the SharedState it would still refer to. The
    // same keyring is handed over each time, which lets a second run find what the first one
    // stored.
    void OpenClient() {
        state = std::make_unique<SharedState>();
        dialog = std::make_unique<CMainDialog>(*state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        Connect();
    }

    void Connect() {
        dialog->ConnectSlot(0);
        // The entry being connected is not enough: the search button must be enabled too before a
        // test goes on. On a timeout the last message shown is printed as the likely reason.
        ASSERT_TRUE(WaitFor([&] { return Entry()->connected && Button(IDC_SEARCH_MODE)->isEnabled(); }))
            << (shown.empty() ? std::string() : shown.back().toStdString());
    }

    // The dialog goes first, while the responder and the temporary folder are still in place. The
    // other two settings are static and would otherwise carry over into the next test.
    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }
    // Built anew for each call, because OpenClient() replaces the SharedState that is passed here.
    SetupSteps Steps() const {
        return SetupSteps(dialog, *state, folder.filePath(QStringLiteral("dump.rec")));
    }
    CDialogSetup* Container() const { return Steps().Container(); }
    CSystemSetupPage* Page() const { return Container()->SystemPage(); }
    RecorderEntry* Entry() const { return dialog->ServerList()->Entry(0); }

    std::vector<std::uint8_t> Dump() {
        std::vector<std::uint8_t> record = Steps().Dump(recorder);
        // An EXPECT, since a fatal gtest assertion cannot be used in a function that returns a
        // value. After a failed dump the caller goes on with an empty vector.
        EXPECT_FALSE(record.empty()) << "no setup-dump";
        return record;
    }

    // "Setup" (the button, which only ADMIN has, or the menu's entry), then the System tab.
    void EnterSystemPage(bool throughMenu = false) {
        ASSERT_TRUE(throughMenu ? Steps().EnterSetupFromMenu() : Steps().EnterSetup());
        Container()->Tabs()->setCurrentWidget(Page());
        // Checks by its title that the widget Page() returns really sits on the tab the operator
        // knows as "System".
        ASSERT_EQ(Container()->Tabs()->tabText(Container()->Tabs()->currentIndex()),
                  QStringLiteral("System"));
    }

    void Save() { ASSERT_TRUE(Steps().Save()); }

    QLineEdit* Edit(int id) const { return Page()->Get<QLineEdit>(id); }
    QComboBox* List(int id) const { return Page()->Get<QComboBox>(id); }

    // Empties the box and types the text key by key (characters no key has as an input method
    // would send them).
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Selects the account that the Modify or Remove button then works on, so it comes before
    // either. The name is compared with column 0 and the first match is clicked; a missing row is
    // reported, but the test runs on.
    void ClickRow(const QString& id) {
        CReportListCtrl* users = Page()->Users();
        for (int r = 0; r < users->RowCount(); ++r)
            if (users->ItemText(r, 0) == id) {
                QTest::mouseClick(users->viewport(), Qt::LeftButton, {},
                                  users->visualItemRect(users->topLevelItem(r)).center());
                return;
            }
        ADD_FAILURE() << "no row " << id.toStdString();
    }

    // Presses a page button and works the account dialog it opens.
    void WithAccountDialog(int button, std::function<void(CDialogUser&)> act) {
        bool opened = false;
        // The button's click() does not return while the modal dialog is open, so the work is
        // queued first and runs inside the dialog's own event loop. The references to `opened` and
        // `act` stay valid because both outlive that click.
        QTimer::singleShot(0, [&] {
            auto* user = qobject_cast<CDialogUser*>(QApplication::activeModalWidget());
            opened = user != nullptr;
            if (!user)
                return;
            act(*user);
            // If `act` did not close the dialog, for example because OK was not accepted, it is
            // cancelled here; otherwise click() below would never return.
            if (user->isVisible())
                user->reject();
        });
        Page()->Get<QAbstractButton>(button)->click();
        EXPECT_TRUE(opened);
    }

    // An empty `id` leaves the user name alone, which is what the tests that modify an existing
    // account need. The password is typed into both boxes so that they match when OK is pressed.
    static void FillAccount(CDialogUser& user, const QString& id, const QString& password) {
        if (!id.isEmpty())
            QTest::keyClicks(user.UserId(), id);
        for (CNumberEdit* box : {user.PasswordBox(), user.ConfirmBox()}) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, password);
        }
        user.Get<QPushButton>(IDOK)->click();
    }

    // Logs in through the SDK as another client would; the library's result (0 for a login).
    int LogIn(const char* user, const char* password) {
        const int handle = dvrOpen("127.0.0.1", recorder.port(), user, password, nullptr, 5000);
        // A failed open yields no handle to ask about, so the error is read with -1. A successful
        // login is closed at once and leaves no extra client on the recorder.
        if (handle < 0)
            return dvrGetLastError(-1);
        dvrClose(handle);
        return DVR_OK;
    }

    // Members are destroyed in reverse order, so even without TearDown() the dialog would go
    // before the keyring, the state, the folder and the recorder it works with.
    ubo::recorder::RecorderProcess recorder;
    QTemporaryDir folder;
    std::unique_ptr<SharedState> state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
    // Message box texts in the order they appeared. A test clears the list before a step whose
    // messages it wants to see alone.
    std::vector<QString> shown;
};

TEST_P(SystemSetupE2ETest, ThePagesEditsReachTheRecorderInExactlyTheirBytes) {
    Start();
    const std::vector<std::uint8_t> before = Dump();
    EnterSystemPage();
    CSetupRecord shownRecord(GetParam().version);
    ASSERT_TRUE(shownRecord.Adopt(before));
    EXPECT_EQ(Edit(IDC_SYSTEM_SW_VERSION)->text().toStdString(), shownRecord.SoftwareVersion());
    EXPECT_EQ(Edit(IDC_SYSTEM_IP_ADDRESS)->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Edit(IDC_SYSTEM_SMTP_SERVER)->text().toStdString(), shownRecord.SmtpServer());
    EXPECT_EQ(Page()->Users()->ItemText(0, 0), QStringLiteral("ADMIN"));

    // Saved untouched, the recorder keeps what it had.
    Save();
    EXPECT_EQ(dialog->StatusBar()->PaneText(1), QStringLiteral("Setup saved."));
    // The page fills its controls from the record and writes them back on save, so an untouched
    // save shows that this round trip alters no byte.
    EXPECT_EQ(Dump(), before);

    Type(Edit(IDC_SYSTEM_SMTP_SERVER), QStringLiteral("relay.example.org"));
    Type(Edit(IDC_SYSTEM_SMTP_PORT), QStringLiteral("587"));
    Type(Edit(IDC_SYSTEM_SMTP_USER), QStringLiteral("alarms"));
    Type(Edit(IDC_SYSTEM_SMTP_PASSWORD), QStringLiteral("p\u00e4ss"));
    // For these three lists the chosen index is the value expected in the record: 1 for the
    // security, 0 for overwriting, 6 for the network speed.
    List(IDC_SYSTEM_SMTP_SECURITY)->setCurrentIndex(1);
    List(IDC_SYSTEM_DISK_OVERWRITE)->setCurrentIndex(0);
    List(IDC_SYSTEM_NETWORK_SPEED)->setCurrentIndex(6);
    Save();
    EXPECT_EQ(dialog->StatusBar()->PaneText(1), QStringLiteral("Setup saved."));

    CSetupRecord expected(GetParam().version);
    // The expectation starts from the record before the edits, so a byte changed anywhere outside
    // the edited fields fails as well.
    ASSERT_TRUE(expected.Adopt(before));
    WriteBoundedText(expected.smtpServer, CSetupRecord::kSmtpServerBytes, "relay.example.org");
    expected.smtpPort = 587;
    WriteBoundedText(expected.smtpUser, CSetupRecord::kSmtpUserBytes, "alarms");
    // The typed U+00E4 is expected as UTF-8, the two bytes C3 A4, so the four characters take five
    // bytes in the record.
    WriteBoundedText(expected.smtpPassword, CSetupRecord::kSmtpPasswordBytes, "p\xC3\xA4ss");
    expected.smtpSecurity = 1;
    expected.diskOverwrite = 0;
    expected.networkSpeed = 6;
    // The fields set above reach Bytes() only through Pack(), so it must come after the last of
    // them.
    expected.Pack();
    const std::vector<std::uint8_t> after = Dump();
    // Fatal on a difference, because the loop uses one index for both records. Comparing byte by
    // byte names the offset of each difference.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], expected.Bytes()[i]) << "byte " << i;
}

TEST_P(SystemSetupE2ETest, AnAddedAccountLogsInAndARemovedOneNoLonger) {
    Start({"ADMIN 1234 1", "GUEST 3333 3"});
    // Both logins are tried before the edit, so that the opposite results after the save can only
    // come from it.
    EXPECT_EQ(LogIn("GUEST", "3333"), DVR_OK);
    EXPECT_EQ(LogIn("CAROL", "4321"), DVR_ERR_USER);
    EnterSystemPage();
    WithAccountDialog(IDC_SYSTEM_USER_ADD, [](CDialogUser& user) {
        FillAccount(user, QStringLiteral("CAROL"), QStringLiteral("4321"));
    });
    ClickRow(QStringLiteral("GUEST"));
    Page()->Get<QAbstractButton>(IDC_SYSTEM_USER_REMOVE)->click();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), ClientStrings::Load(IDS_CONFIRM_DELETE_ACCOUNT));
    Save();
    EXPECT_EQ(dialog->StatusBar()->PaneText(1), QStringLiteral("Setup saved."));

    EXPECT_EQ(LogIn("CAROL", "4321"), DVR_OK);
    // A wrong password gives a different code from an unknown user, so this shows that CAROL
    // exists and that her password is checked.
    EXPECT_EQ(LogIn("CAROL", "1111"), DVR_ERR_PASSWORD);
    EXPECT_EQ(LogIn("GUEST", "3333"), DVR_ERR_USER);
    EXPECT_EQ(LogIn("ADMIN", "1234"), DVR_OK);
    const std::vector<std::uint8_t> after = Dump();
    CSetupRecord kept(GetParam().version);
    ASSERT_TRUE(kept.Adopt(after));
    EXPECT_EQ(UA::Find(kept, "GUEST"), -1);
    const int carol = UA::Find(kept, "CAROL");
    // Find() gives -1 for an absent account, which must not be used as an index in the next line.
    ASSERT_GE(carol, 0);
    EXPECT_EQ(UA::Group(kept.User(carol)), 1); // "MANAGER", the first the list offers
}

TEST_P(SystemSetupE2ETest, AdminsNewPasswordEndsTheConnectionAndIsKeptForTheNextOne) {
    Start();
    EnterSystemPage();
    ClickRow(QStringLiteral("ADMIN"));
    WithAccountDialog(IDC_SYSTEM_USER_MODIFY, [](CDialogUser& user) {
        // ADMIN's group cannot be changed in the dialog; only the password is edited here.
        EXPECT_FALSE(user.GroupList()->isEnabled());
        FillAccount(user, QString(), QStringLiteral("4433"));
    });
    shown.clear();
    // Pressed directly instead of through Save(), because this save is expected to end in a
    // disconnect, which the wait below looks for.
    Container()->Get<QAbstractButton>(IDOK)->click();
    // The connection ends, and the reason is shown as it closes.
    ASSERT_TRUE(WaitFor([&] { return !Entry()->connected && !shown.empty(); }));
    // The whole list is compared, so a second message, such as a general connection error, would
    // fail too.
    EXPECT_EQ(shown, std::vector<QString>{kAdminChanged});
    EXPECT_NE(state->Mode(), ViewMode::RemoteSetup);
    EXPECT_FALSE(Container()->isVisible());
    EXPECT_EQ(LogIn("ADMIN", "1234"), DVR_ERR_PASSWORD);
    EXPECT_EQ(LogIn("ADMIN", "4433"), DVR_OK);
    // The keyring holds the new password and the file none.
    EXPECT_EQ(keyring.secrets.value(CredentialKey(*Entry())), QStringLiteral("4433"));
    QFile list(ServerListPath(ProgramFolder::Configuration()));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_FALSE(list.readAll().contains("4433"));

    // The client connects again, in this run and in the next.
    Connect();
    EXPECT_TRUE(Entry()->connected);
    // The old dialog must go before OpenClient() replaces the state it refers to. The new one
    // starts from the saved server list and the keyring, like a fresh run of the program.
    dialog.reset();
    OpenClient();
    EXPECT_TRUE(Entry()->connected);
    EXPECT_EQ(Field(Entry()->password), QStringLiteral("4433"));
}

TEST_P(SystemSetupE2ETest, ARefusedSaveKeepsTheStoredPasswordAndDoesNotLookSaved) {
    Start();
    EnterSystemPage();
    ClickRow(QStringLiteral("ADMIN"));
    WithAccountDialog(IDC_SYSTEM_USER_MODIFY,
                      [](CDialogUser& user) { FillAccount(user, QString(), QStringLiteral("4433")); });
    // Meanwhile the recorder's administrator gives ADMIN another password at the recorder, so
    // the save carries one the recorder no longer takes.
    ASSERT_EQ(recorder.control("setup-password ADMIN 2222"), "ok");
    // Taken after the recorder's own change, so the baseline already holds 2222 and only an effect
    // of the refused save could differ from it.
    const std::vector<std::uint8_t> before = Dump();
    Save();
    EXPECT_EQ(
        dialog->StatusBar()->PaneText(1),
        QStringLiteral("The recorder refused the setup (code %1); nothing was saved.").arg(DVR_ERR_PASSWORD));
    EXPECT_EQ(Dump(), before);
    // Lets pending events run, so that a disconnect or a password update arriving late would be
    // seen by the checks below.
    Pump(200);
    EXPECT_TRUE(Entry()->connected);
    EXPECT_EQ(state->Mode(), ViewMode::RemoteSetup);
    // Three passwords are in play: 4433 was typed, 2222 is now valid at the recorder, and 1234 is
    // what the client logged in with. A refused save must leave the last one in both the keyring
    // and the entry.
    EXPECT_EQ(keyring.secrets.value(CredentialKey(*Entry())), QStringLiteral("1234"));
    EXPECT_EQ(Field(Entry()->password), QStringLiteral("1234"));
}

TEST_P(SystemSetupE2ETest, ASetupLeftWithoutAnAdministratorIsRefused) {
    // Logged in as the only administrator, the operator demotes it.
    Start({"ROOT 1234 1", "GUEST 3333 3"}, "ROOT", "1234");
    const std::vector<std::uint8_t> before = Dump();
    // ROOT goes through the menu, since the Setup button is there for ADMIN only.
    EnterSystemPage(true);
    ClickRow(QStringLiteral("ROOT"));
    WithAccountDialog(IDC_SYSTEM_USER_MODIFY, [](CDialogUser& user) {
        // A failure here leaves only the lambda; WithAccountDialog() then cancels the dialog and
        // the test continues.
        ASSERT_EQ(user.GroupList()->itemText(0), QStringLiteral("ADMINISTRATOR"));
        user.GroupList()->setCurrentIndex(1);
        user.Get<QPushButton>(IDOK)->click();
    });
    // The page itself accepts the demotion and shows it; the refusal comes only with the save,
    // from the recorder.
    EXPECT_EQ(Page()->Users()->ItemText(0, 1), QStringLiteral("MANAGER"));
    Save();
    EXPECT_EQ(dialog->StatusBar()->PaneText(1),
              QStringLiteral("The recorder refused the setup (code %1); nothing was saved.")
                  .arg(DVR_ERR_INVALID_ARG));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(LogIn("ROOT", "1234"), DVR_OK);
}

// Every test runs once for each family, under names ending in Model5 and Model13.
INSTANTIATE_TEST_SUITE_P(Families, SystemSetupE2ETest, ::testing::Values(Family{"5", 5}, Family{"13", 13}),
                         [](const auto& info) { return std::string("Model") + info.param.model; });

} // namespace
