// The account dialog as the operator uses it: typing into its boxes and pressing OK, then what
// the message boxes said, where the focus went and what the entry in the record holds.
#include "AccountFixture.h"
#include "ClientTemplates.h"
#include "SetupTemplates.h"
#include "controls/CNumberEdit.h"
#include "setup/CDialogUser.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace UA = UserAccounts;

namespace {

// Adds three accounts to the base fixture: an administrator in slot 0, a plain user in slot 1 and
// a second administrator in slot 2. Slot 3 is left unused and serves the tests that add an
// account.
class AccountDialogTest : public AccountFixture {
protected:
    void SetUp() override {
        // GoogleTest calls only this override, so the base has to be called for the message boxes
        // to be answered and recorded.
        AccountFixture::SetUp();
        Account(0, "ADMIN", "1234", 2, "admin@example.com");
        Account(1, "BOB", "2222", 0);
        Account(2, "ROOT", "3333", 2);
    }

    // A dialog shown on an entry, ready for keys.
    std::unique_ptr<CDialogUser> Open(int slot, bool editExisting) {
        // The dialog is shown and not executed: show returns at once, and the test can go on
        // typing and pressing. The dialog works on the fixture's record, which outlives it because
        // the caller holds the dialog as a local.
        auto dialog = std::make_unique<CDialogUser>(record);
        dialog->Prepare(record.User(slot), editExisting);
        dialog->show();
        return dialog;
    }
    static void PressOk(CDialogUser& dialog) { dialog.Get<QPushButton>(IDOK)->click(); }
    static QStringList Items(const QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
};

// Each refusal is run on a fresh dialog and must give one message, leave the dialog open, put the
// focus on the field at fault and change no byte of the record. The passwords typed here use only
// digits the boxes accept, since a refused digit would add a message of its own.
TEST_F(AccountDialogTest, ARefusedEntryStaysOpenSaysWhyAndFocusesTheFieldToCorrect) {
    enum Focus { Id, Password, Confirm };
    // A null id marks the cases that modify BOB, whose ID box is disabled and is left alone. The
    // others add an account in slot 3.
    const struct {
        const char* what;
        bool adding;
        const char* id;
        const char* password;
        const char* confirm;
        const char* message;
        Focus focus;
    } kCases[] = {
        {"no user ID", true, "", "12", "12", "Please enter User ID.", Id},
        {"only spaces", true, "   ", "12", "12", "Please enter User ID.", Id},
        {"an ID in use", true, "BOB", "12", "12", "User already exist.", Id},
        {"an ID in use between spaces", true, " BOB ", "12", "12", "User already exist.", Id},
        {"no password", true, "CAROL", "", "", "Please enter Password.", Password},
        {"a modified account left without one", false, nullptr, "", "", "Please enter Password.", Password},
        {"passwords that differ", true, "CAROL", "1234", "1243",
         "The passwords do not match. Please re-enter the password.", Confirm},
        {"a confirmation missing", false, nullptr, "44", "",
         "The passwords do not match. Please re-enter the password.", Confirm},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::vector<std::uint8_t> before = Bytes();
        auto dialog = Open(c.adding ? 3 : 1, !c.adding);
        if (c.id)
            Type(dialog->UserId(), QString::fromLatin1(c.id));
        // Type empties the box first. That matters when modifying, where both boxes open filled
        // with the present password, and an empty text here really leaves the box empty.
        Type(dialog->PasswordBox(), QString::fromLatin1(c.password));
        Type(dialog->ConfirmBox(), QString::fromLatin1(c.confirm));
        PressOk(*dialog);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QStringLiteral("Ubo Remote: ") + QString::fromLatin1(c.message));
        EXPECT_TRUE(dialog->isVisible());
        // The cast fixes the type of the whole expression, because the ID box and the password
        // boxes need not share a class.
        QWidget* expected = c.focus == Id         ? static_cast<QWidget*>(dialog->UserId())
                            : c.focus == Password ? dialog->PasswordBox()
                                                  : dialog->ConfirmBox();
        // Asks the dialog for its own focus child and not the application for its focus widget, so
        // the result does not depend on the window being the active one.
        EXPECT_EQ(dialog->focusWidget(), expected);
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(AccountDialogTest, AddingWritesTheTrimmedIdGroupMailNotificationAndPassword) {
    auto dialog = Open(3, false);
    EXPECT_TRUE(dialog->UserId()->isEnabled());
    EXPECT_TRUE(dialog->GroupList()->isEnabled());
    EXPECT_EQ(dialog->GroupList()->currentIndex(), 0);
    EXPECT_EQ(dialog->NotificationList()->currentIndex(), 0);
    Type(dialog->UserId(), QStringLiteral("  CAROL"));
    // List position and stored group run in opposite directions here: MANAGER is position 0 and
    // stored as 1, USER is position 1 and stored as 0.
    dialog->GroupList()->setCurrentIndex(1);
    Type(dialog->Email(), QStringLiteral("carol@example.com"));
    dialog->NotificationList()->setCurrentIndex(1);
    Type(dialog->PasswordBox(), QStringLiteral("4321"));
    Type(dialog->ConfirmBox(), QStringLiteral("4321"));
    PressOk(*dialog);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::uint8_t* entry = record.User(3);
    EXPECT_EQ(UA::Id(entry), "CAROL");
    EXPECT_EQ(UA::Group(entry), 0); // "USER", the second of "MANAGER", "USER"
    EXPECT_EQ(UA::Mail(entry), "carol@example.com");
    EXPECT_EQ(UA::Notification(entry), 1);
    EXPECT_EQ(UA::Password(entry), "4321");
}

TEST_F(AccountDialogTest, ModifyingKeepsTheIdAndCutsTheMailAtACharacterWithinItsField) {
    auto dialog = Open(1, true);
    EXPECT_EQ(dialog->UserId()->text(), QStringLiteral("BOB"));
    EXPECT_FALSE(dialog->UserId()->isEnabled());
    // Both boxes open with the stored password, so OK passes the comparison without any typing,
    // and the password is still 2222 at the end.
    EXPECT_EQ(dialog->PasswordBox()->text(), QStringLiteral("2222"));
    EXPECT_EQ(dialog->ConfirmBox()->text(), QStringLiteral("2222"));
    EXPECT_EQ(dialog->PasswordBox()->echoMode(), QLineEdit::Password);
    // Thirty characters of three bytes each: 21 of them fill 63 of the field's 64 bytes.
    const QString mail(30, QChar(0x65E5));
    Type(dialog->Email(), mail);
    PressOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::uint8_t* entry = record.User(1);
    EXPECT_EQ(UA::Id(entry), "BOB");
    // A 22nd character would need bytes 63 to 65 of the field, and byte 63 is kept for the closing
    // zero. The text is cut between characters, so no part of one is left behind.
    EXPECT_EQ(UA::Mail(entry), mail.left(21).toStdString());
    EXPECT_EQ(entry[UA::kMailAt + 63], 0);
    EXPECT_EQ(UA::Password(entry), "2222");
}

TEST_F(AccountDialogTest, PasswordBoxesTakeOnlyTheDigitsOneToFour) {
    const QString refusal = QStringLiteral("Ubo Remote: Password can be only decimal digit (1~4).");
    auto dialog = Open(3, false);
    for (CNumberEdit* box : {dialog->PasswordBox(), dialog->ConfirmBox()}) {
        // Both boxes are tried in one dialog with one message list, so the second round starts
        // from an empty list.
        messages.clear();
        // The 1 and the 2 go in; the 5 is dropped with one message and the digits before it stay.
        QTest::keyClicks(box, QStringLiteral("125"));
        EXPECT_EQ(box->text(), QStringLiteral("12"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], refusal);
        // Pasted text holding a letter empties the box.
        QApplication::clipboard()->setText(QStringLiteral("3a"));
        box->paste();
        EXPECT_EQ(box->text(), QString());
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], refusal);
        // Eight allowed digits leave seven in the box, which is the most it takes.
        QTest::keyClicks(box, QStringLiteral("12341234"));
        EXPECT_EQ(box->text(), QStringLiteral("1234123"));
    }
}

TEST_F(AccountDialogTest, OnlyAnAdministratorsEntryOffersTheAdministratorsGroup) {
    // Group 7 has no name in the list, which makes this the entry with nothing selected.
    Account(4, "ODD", "1111", 7);
    // The same group can stand at different positions: MANAGER is first in the list of two but
    // second in the list of three, which begins with ADMINISTRATOR. The ADMIN account's own group
    // is locked, while another administrator's can be changed.
    const struct {
        const char* what;
        int slot;
        bool editExisting;
        QStringList items;
        int selected;
        bool groupEnabled;
    } kCases[] = {
        {"ADMIN", 0, true, {"ADMINISTRATOR", "MANAGER", "USER"}, 0, false},
        {"another administrator", 2, true, {"ADMINISTRATOR", "MANAGER", "USER"}, 0, true},
        {"a user", 1, true, {"MANAGER", "USER"}, 1, true},
        {"a group the list does not hold", 4, true, {"MANAGER", "USER"}, -1, true},
        {"a free entry", 5, false, {"MANAGER", "USER"}, 0, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto dialog = Open(c.slot, c.editExisting);
        EXPECT_EQ(Items(dialog->GroupList()), c.items);
        EXPECT_EQ(dialog->GroupList()->currentIndex(), c.selected);
        EXPECT_EQ(dialog->GroupList()->isEnabled(), c.groupEnabled);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(Items(dialog->NotificationList()), (QStringList{"Off", "On"}));
    }
    // Demoting an administrator; a group the list did not show reads back as "MANAGER".
    auto root = Open(2, true);
    // In the administrator's list of three, position 1 is MANAGER, stored as 1. In the shorter
    // list the same position would mean USER.
    root->GroupList()->setCurrentIndex(1);
    PressOk(*root);
    EXPECT_EQ(UA::Group(record.User(2)), 1);
    auto odd = Open(4, true);
    // OK alone is enough to change this entry: with nothing selected, the stored 7 is replaced by
    // 1.
    PressOk(*odd);
    EXPECT_EQ(UA::Group(record.User(4)), 1);
}

TEST_F(AccountDialogTest, CancelLeavesTheEntryAsItWas) {
    const std::vector<std::uint8_t> before = Bytes();
    auto dialog = Open(1, true);
    // All the typed values would be accepted by OK, so only the Cancel button keeps them out of
    // the record.
    Type(dialog->Email(), QStringLiteral("bob@example.com"));
    Type(dialog->PasswordBox(), QStringLiteral("4"));
    Type(dialog->ConfirmBox(), QStringLiteral("4"));
    dialog->Get<QPushButton>(IDCANCEL)->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Bytes(), before);
}

} // namespace
