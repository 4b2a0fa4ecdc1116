// The System page against a record: what it shows, what an untouched and an edited page write
// back, and the user list driven through its buttons (with the account dialog answered as the
// operator would).
#include "AccountFixture.h"
#include "ClientTemplates.h"
#include "SetupTemplates.h"
#include "controls/CNumberEdit.h"
#include "controls/CReportListCtrl.h"
#include "setup/CDialogUser.h"
#include "setup/CSystemSetupPage.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>

namespace UA = UserAccounts;

namespace {

// Runs a real System page on the fixture's shared state. A test fills the record, calls Refresh to
// show it, works the widgets, and then looks at the record or its bytes. What was typed into the
// page's own boxes reaches the record through SaveToRecord, while the user buttons change the
// accounts directly.
class SystemSetupPageTest : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        // The base has already entered the recorder in the shared state, from which the page takes
        // the address it shows. Create comes before anything looks a control up by its ID.
        page.Create();
        page.show();
    }

    QLineEdit* Edit(int id) const { return page.Get<QLineEdit>(id); }
    QComboBox* List(int id) const { return page.Get<QComboBox>(id); }
    QAbstractButton* Button(int id) const { return page.Get<QAbstractButton>(id); }
    CReportListCtrl* Users() const { return page.Users(); }
    // Gives -1 when no row or more than one is selected, so a comparison with a row number also
    // proves that the selection is single.
    int SelectedRow() const {
        const auto selected = Users()->selectedItems();
        return selected.size() == 1 ? Users()->indexOfTopLevelItem(selected[0]) : -1;
    }
    QStringList Ids() const {
        QStringList ids;
        for (int r = 0; r < Users()->RowCount(); ++r)
            ids << Users()->ItemText(r, 0);
        return ids;
    }
    // Sends a real mouse click to the middle of the row, so the selection changes the way it does
    // for the operator. A missing row ends only this helper, not the test that called it.
    void ClickRow(int row) {
        QTreeWidgetItem* item = Users()->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(Users()->viewport(), Qt::LeftButton, {}, Users()->visualItemRect(item).center());
    }
    // Presses a page button that opens the account dialog; `act` works the dialog, which is
    // cancelled if it is still open afterwards.
    void PressWithDialog(int button, std::function<void(CDialogUser&)> act) {
        // The click below does not return while the dialog is open, so the work on it has to be
        // queued beforehand. The zero timer fires inside the dialog's own event loop, when the
        // dialog is the active modal widget. Being held by reference, opened and act are still
        // alive then.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            // The cast gives null when no window is modal or when it is another kind of dialog;
            // opened then stays false and the check at the end fails.
            auto* dialog = qobject_cast<CDialogUser*>(QApplication::activeModalWidget());
            opened = dialog != nullptr;
            if (!dialog)
                return;
            act(*dialog);
            // A dialog left open, for example after a refused entry, would keep the click from
            // ever returning.
            if (dialog->isVisible())
                dialog->reject();
        });
        Button(button)->click();
        EXPECT_TRUE(opened);
    }
    static void SetPassword(CDialogUser& dialog, const QString& password) {
        // Both boxes get the same text, since OK refuses a password that differs from its
        // confirmation.
        Type(dialog.PasswordBox(), password);
        Type(dialog.ConfirmBox(), password);
    }

    // The record's system values, with texts the boxes cannot show as they are: a server longer
    // than its box, a user name that is no UTF-8, bytes after a text's end.
    void FillSystemValues() {
        WriteBoundedText(const_cast<char*>(record.softwareVersion), CSetupRecord::kVersionBytes,
                         "QRX16 2.1.07");
        WriteBoundedText(const_cast<char*>(record.hardwareVersion), CSetupRecord::kVersionBytes,
                         "QRX16 HW 1.2");
        WriteBoundedText(record.smtpServer, CSetupRecord::kSmtpServerBytes,
                         "mail-relay-number-one.example-company.com");
        // The literal is split because the c after E9 is itself a hexadecimal digit and would be
        // read as part of the escape. A lone E9 byte followed by a letter is not valid UTF-8.
        WriteBoundedText(record.smtpUser, CSetupRecord::kSmtpUserBytes,
                         "r\xE9"
                         "corder");
        WriteBoundedText(record.smtpPassword, CSetupRecord::kSmtpPasswordBytes, "s3cret");
        // The password ends after six characters, so this byte lies behind the closing zero and
        // shows whether a save rewrites the unseen rest of the field.
        record.smtpPassword[20] = 'x';
        const std::uint8_t mac[6] = {0x00, 0x1C, 0x7A, 0x10, 0x05, 0xE0};
        std::memcpy(record.macAddress, mac, 6);
        record.videoType = 1;
        record.diskSize = 500;
        record.diskCount = 2;
        record.smtpPort = 25;
        record.smtpSecurity = 5; // no choice of the list
        record.diskOverwrite = 1;
        record.networkSpeed = 3;
        // Pack carries the named fields over into the record's bytes. Without it the comparison of
        // bytes before and after a save would start from old values.
        record.Pack();
    }

    CSystemSetupPage page{state, nullptr};
};

TEST_F(SystemSetupPageTest, ShowsTheRecordAndAnUntouchedPageWritesBackTheSameBytes) {
    FillSystemValues();
    Account(0, "ADMIN", "1234", 2);
    page.Refresh(record, 0);
    // The address comes from the recorder entry of the base fixture, not from the record. The
    // server is 41 characters long and its box shows the first 30.
    const struct {
        int id;
        const char* text;
    } kShown[] = {
        {IDC_SYSTEM_SW_VERSION, "QRX16 2.1.07"},
        {IDC_SYSTEM_HW_VERSION, "QRX16 HW 1.2"},
        {IDC_SYSTEM_VIDEO_TYPE, "PAL"},
        {IDC_SYSTEM_DISK_SIZE, "500"},
        {IDC_SYSTEM_DISK_COUNT, "2"},
        {IDC_SYSTEM_IP_ADDRESS, "127.0.0.1"},
        {IDC_SYSTEM_MAC_ADDRESS, "00-1c-7a-10-05-e0"},
        {IDC_SYSTEM_SMTP_SERVER, "mail-relay-number-one.example-"},
        {IDC_SYSTEM_SMTP_PORT, "25"},
        {IDC_SYSTEM_SMTP_PASSWORD, "s3cret"},
    };
    for (const auto& s : kShown)
        EXPECT_EQ(Edit(s.id)->text(), QString::fromUtf8(s.text)) << s.id;
    for (int id : {IDC_SYSTEM_SW_VERSION, IDC_SYSTEM_HW_VERSION, IDC_SYSTEM_VIDEO_TYPE, IDC_SYSTEM_DISK_SIZE,
                   IDC_SYSTEM_DISK_COUNT, IDC_SYSTEM_IP_ADDRESS, IDC_SYSTEM_MAC_ADDRESS})
        EXPECT_TRUE(Edit(id)->isReadOnly()) << id;
    // The SMTP password is a secret on the screen too.
    EXPECT_EQ(Edit(IDC_SYSTEM_SMTP_PASSWORD)->echoMode(), QLineEdit::Password);
    // A stored value without a choice in the list leaves the list unselected.
    EXPECT_EQ(List(IDC_SYSTEM_SMTP_SECURITY)->currentIndex(), -1);
    EXPECT_EQ(List(IDC_SYSTEM_DISK_OVERWRITE)->currentText(), QStringLiteral("On"));
    EXPECT_EQ(List(IDC_SYSTEM_NETWORK_SPEED)->currentText(), QStringLiteral("512 KBps"));

    // Among these bytes are values the page cannot show: the security value 5, the server's last
    // 11 characters, the E9 byte and the x behind the password. An untouched page must hand all of
    // them back, so a save may not simply write what the widgets display.
    const std::vector<std::uint8_t> before = Bytes();
    page.SaveToRecord(record);
    record.Pack();
    EXPECT_EQ(Bytes(), before);

    // A video type without a name shows as an empty box. Refresh is called each time because the
    // page does not follow changes to the record by itself.
    for (const auto& [type, text] : {std::pair{0, "NTSC"}, std::pair{1, "PAL"}, std::pair{2, ""}}) {
        record.videoType = static_cast<std::uint8_t>(type);
        page.Refresh(record, 0);
        EXPECT_EQ(Edit(IDC_SYSTEM_VIDEO_TYPE)->text(), QString::fromLatin1(text)) << type;
    }
}

TEST_F(SystemSetupPageTest, EditedValuesGoIntoTheirFieldsCutAtACharacter) {
    FillSystemValues();
    page.Refresh(record, 0);
    // Thirty three-byte characters: 21 fill 63 bytes of the server's 64, 10 fill 30 of the
    // password's 32.
    const QString wide(30, QChar(0x65E5));
    // Thirty characters just fit the box, so the cut to 21 comes from the size of the field in
    // bytes and not from the box.
    Type(Edit(IDC_SYSTEM_SMTP_SERVER), wide);
    // The trailing letter does not spoil the number: 587 is stored.
    Type(Edit(IDC_SYSTEM_SMTP_PORT), QStringLiteral("587x"));
    Type(Edit(IDC_SYSTEM_SMTP_USER), QStringLiteral("notify"));
    Type(Edit(IDC_SYSTEM_SMTP_PASSWORD), wide);
    List(IDC_SYSTEM_SMTP_SECURITY)->setCurrentIndex(1);
    List(IDC_SYSTEM_DISK_OVERWRITE)->setCurrentIndex(0);
    List(IDC_SYSTEM_NETWORK_SPEED)->setCurrentIndex(7);
    page.SaveToRecord(record);
    record.Pack();
    EXPECT_EQ(record.SmtpServer(), wide.left(21).toStdString());
    EXPECT_EQ(record.smtpServer[63], 0);
    EXPECT_EQ(record.smtpPort, 587);
    EXPECT_EQ(record.SmtpUser(), "notify");
    EXPECT_EQ(record.SmtpPassword(), wide.left(10).toStdString());
    // Ten characters end at byte 29. An eleventh would need bytes 30 to 32, one past the field, so
    // both remaining bytes are zero.
    EXPECT_EQ(record.smtpPassword[30], 0);
    EXPECT_EQ(record.smtpPassword[31], 0);
    // A second record reads the packed bytes, which proves that the list choices reached the bytes
    // and not just the members of the first record.
    CSetupRecord read(5);
    ASSERT_TRUE(read.Adopt(record.Bytes()));
    EXPECT_EQ(read.smtpSecurity, 1);
    EXPECT_EQ(read.diskOverwrite, 0);
    EXPECT_EQ(read.networkSpeed, 7);
}

TEST_F(SystemSetupPageTest, TheUserListShowsEachUsedEntryInSlotOrder) {
    Account(0, "ADMIN", "1234", 2, "admin@example.com", 1);
    Account(2, "BOB", "2222", 0);
    Account(5, "MEG", "3333", 1, "meg@example.com");
    // Group 9 has no name, so its cell stays empty while the account is still listed.
    Account(6, "ODD", "4444", 9);
    page.Refresh(record, 0);
    const QStringList kHeads{"User ID", "Group", "E-mail", "Notification"};
    const int kWidths[] = {50, 120, 130, 50};
    ASSERT_EQ(Users()->ColumnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(Users()->headerItem()->text(c), kHeads[c]);
        EXPECT_EQ(Users()->columnWidth(c), kWidths[c]);
    }
    const QStringList kRows[] = {{"ADMIN", "ADMINISTRATOR", "admin@example.com", "ON"},
                                 {"BOB", "USER", "", "OFF"},
                                 {"MEG", "MANAGER", "meg@example.com", "OFF"},
                                 {"ODD", "", "", "OFF"}};
    // Unused slots leave no gap, so row and slot differ: slots 0, 2, 5 and 6 become rows 0 to 3,
    // and MEG of slot 5 stands in row 2. The count is checked fatally before the cells are read.
    ASSERT_EQ(Users()->RowCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Users()->ItemText(r, c), kRows[r][c]) << r << "," << c;
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_TRUE(Button(IDC_SYSTEM_USER_ADD)->isEnabled());
}

TEST_F(SystemSetupPageTest, SevenAccountsDisableAddAndRemovingOneSelectsTheRowAbove) {
    const char* kIds[] = {"ADMIN", "U1", "U2", "U3", "U4", "U5", "U6"};
    // With all seven slots in use, row and slot number are the same, which the checks on slot 3
    // below rely on.
    for (int slot = 0; slot < 7; ++slot)
        Account(slot, kIds[slot], "1234", slot == 0 ? 2 : 0);
    page.Refresh(record, 0);
    EXPECT_FALSE(Button(IDC_SYSTEM_USER_ADD)->isEnabled());

    // No: nothing changes.
    ClickRow(3);
    // The base fixture's responder returns this value for each message box from here on, until it
    // is changed again.
    answer = QMessageBox::No;
    std::vector<std::uint8_t> before = Bytes();
    Button(IDC_SYSTEM_USER_REMOVE)->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              QStringLiteral("Confirm Delete: Do you want to permanently delete this user account?"));
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Users()->RowCount(), 7);

    // Yes: the row is gone, the one above it selected, the entry free, and Add is back.
    answer = QMessageBox::Yes;
    // Row 3 is still selected from the click above, so this removes U3.
    Button(IDC_SYSTEM_USER_REMOVE)->click();
    EXPECT_EQ(Ids(), (QStringList{"ADMIN", "U1", "U2", "U4", "U5", "U6"}));
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(UA::Id(record.User(3)), "");
    // A free entry is marked by its group value as well as by the empty ID.
    EXPECT_EQ(UA::Group(record.User(3)), UA::kFreeGroup);
    EXPECT_TRUE(Button(IDC_SYSTEM_USER_ADD)->isEnabled());

    // ADMIN stays, with the reason said.
    messages.clear();
    // Taken again because the removal has changed the record since the first copy.
    before = Bytes();
    ClickRow(0);
    Button(IDC_SYSTEM_USER_REMOVE)->click();
    // One message means that ADMIN is refused without the question being asked first. The answer
    // is still Yes, so it is not a No that keeps the account.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Ubo Remote: Can not delete this user"));
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Users()->RowCount(), 6);
}

TEST_F(SystemSetupPageTest, AddFillsTheFirstFreeEntryAndSelectsItsRow) {
    Account(0, "ADMIN", "1234", 2);
    Account(1, "BOB", "2222", 0);
    Account(3, "MEG", "3333", 1);
    page.Refresh(record, 0);
    // Slots 0, 1 and 3 are in use, so the new account goes into slot 2 and appears between BOB and
    // MEG, not at the end of the list.
    PressWithDialog(IDC_SYSTEM_USER_ADD, [&](CDialogUser& dialog) {
        EXPECT_TRUE(dialog.UserId()->text().isEmpty());
        QTest::keyClicks(dialog.UserId(), QStringLiteral("CAROL"));
        SetPassword(dialog, QStringLiteral("4321"));
        dialog.Get<QPushButton>(IDOK)->click();
    });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Ids(), (QStringList{"ADMIN", "BOB", "CAROL", "MEG"}));
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(UA::Id(record.User(2)), "CAROL");
    EXPECT_EQ(UA::Password(record.User(2)), "4321");

    // Cancelled: nothing changes.
    const std::vector<std::uint8_t> before = Bytes();
    // The ID alone is typed before Cancel; neither the record nor the list may take it over.
    PressWithDialog(IDC_SYSTEM_USER_ADD, [&](CDialogUser& dialog) {
        QTest::keyClicks(dialog.UserId(), QStringLiteral("DAN"));
        dialog.Get<QPushButton>(IDCANCEL)->click();
    });
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Users()->RowCount(), 4);
}

TEST_F(SystemSetupPageTest, AdminsPasswordOtherThanTheConnectionsMarksTheRecordForDisconnection) {
    Account(0, "ADMIN", "1234", 2);
    Account(1, "BOB", "2222", 0);
    page.Refresh(record, 0);
    // Changes the password of the account in a row through the dialog, then checks that the row is
    // still the selected one afterwards.
    const auto modify = [&](int row, const char* password) {
        ClickRow(row);
        PressWithDialog(IDC_SYSTEM_USER_MODIFY, [&](CDialogUser& dialog) {
            SetPassword(dialog, QString::fromLatin1(password));
            dialog.Get<QPushButton>(IDOK)->click();
        });
        EXPECT_EQ(SelectedRow(), row);
    };
    // BOB is not the account the connection was made with, so his new password leaves the mark at
    // 0.
    modify(1, "4444");
    EXPECT_EQ(record.adminPasswordChanged, 0);
    // The base fixture's connection uses ADMIN with 1234, so 4444 sets the mark.
    modify(0, "4444");
    EXPECT_EQ(record.adminPasswordChanged, 1);
    EXPECT_EQ(UA::Password(record.User(0)), "4444");
    // Put back to the password the connection uses, nothing is left to disconnect for.
    modify(0, "1234");
    // The mark follows a comparison with the connection's password, not the mere fact of a change:
    // the step from 4444 to 1234 is a change too, yet it clears the mark.
    EXPECT_EQ(record.adminPasswordChanged, 0);
}

} // namespace
