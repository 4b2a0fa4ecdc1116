/*
 * Drives the connection dialog directly, without a user, and checks what it lets into a recorder
 * entry. Each test opens the dialog on the fixture's entry, changes the text of its fields and
 * reads back either the fields or the entry. Input is checked at two points: while a field is
 * edited, and again on OK, which writes to the entry after the checks have passed. Message boxes
 * are diverted into a list, so a refusal can be counted and read.
 */
#include "app/FixedText.h"
#include "connection/CConnectionDlg.h"
#include "controls/CMessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ConnectionDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The responder answers in place of a real message box, which would block the test waiting
        // for a click. It captures the fixture, so TearDown has to remove it before the fixture
        // goes away.
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return QMessageBox::Ok;
        });
        entry = NewRecorderEntry();
        SetField(entry.name, QStringLiteral("Gate"));
        SetField(entry.password, QStringLiteral("12"));
    }
    void TearDown() override { CMessageBox::SetResponderForTests({}); }

    RecorderSlots others;
    RecorderEntry entry{};
    std::vector<QString> shown;
};

TEST_F(ConnectionDlgTest, OpensWithTheEntryAndTheFieldLimits) {
    CConnectionDlg dialog(entry, others, 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connection"));
    EXPECT_EQ(dialog.FieldEdit(ConnectionField::Name)->text(), QStringLiteral("Gate"));
    // The address, user name and port were not set by the fixture; they are the values
    // NewRecorderEntry gives.
    EXPECT_EQ(dialog.FieldEdit(ConnectionField::Address)->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(dialog.FieldEdit(ConnectionField::UserName)->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(dialog.FieldEdit(ConnectionField::Port)->text(), QStringLiteral("6100"));
    EXPECT_EQ(dialog.FieldEdit(ConnectionField::Password)->echoMode(), QLineEdit::Password);

    const struct {
        ConnectionField field;
        int limit;
    } limits[] = {{ConnectionField::Name, 30},
                  {ConnectionField::UserName, 7},
                  {ConnectionField::Password, 7},
                  {ConnectionField::Port, 10}};
    for (const auto& l : limits)
        EXPECT_EQ(dialog.FieldEdit(l.field)->maxLength(), l.limit);

    // Tab order: name, address, user name, password, port.
    QWidget* w = dialog.FieldEdit(ConnectionField::Name);
    for (ConnectionField next : {ConnectionField::Address, ConnectionField::UserName,
                                 ConnectionField::Password, ConnectionField::Port}) {
        // The focus chain also holds widgets that Tab does not stop at, so those are skipped until
        // the next real tab stop.
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        EXPECT_EQ(w, dialog.FieldEdit(next));
    }
}

TEST_F(ConnectionDlgTest, PortAndPasswordTakeOnlyTheirDigits) {
    CConnectionDlg dialog(entry, others, 0);
    QLineEdit* port = dialog.FieldEdit(ConnectionField::Port);
    port->clear();
    QTest::keyClicks(port, QStringLiteral("61a0x0"));
    EXPECT_EQ(port->text(), QStringLiteral("6100"));
    QLineEdit* password = dialog.FieldEdit(ConnectionField::Password);
    password->clear();
    // Of the seven keys, 5, 9 and 0 are refused, which leaves "1234" and gives the three messages
    // counted below. The letters refused by the port field above therefore added no message.
    QTest::keyClicks(password, QStringLiteral("1259340"));
    EXPECT_EQ(password->text(), QStringLiteral("1234"));
    // Each refused key says why.
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back(), QStringLiteral("Password can be only decimal digit (1~4)."));
    // A pasted text with other characters is cleared.
    shown.clear();
    // Text set as a whole is not filtered down to "124": one bad character empties the field, with
    // a single message.
    password->setText(QStringLiteral("12a4"));
    EXPECT_EQ(password->text(), QString());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ConnectionDlgTest, ARefusedOkStaysOpenAndLeavesTheEntryAsItWas) {
    CConnectionDlg dialog(entry, others, 0);
    dialog.FieldEdit(ConnectionField::Name)->setText(QStringLiteral("   "));
    // The port is valid and changed along with the blank name, so an OK that stored fields one by
    // one before finishing its checks would show up as 7000 in the entry.
    dialog.FieldEdit(ConnectionField::Port)->setText(QStringLiteral("7000"));
    dialog.show();
    dialog.OnOK();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("Name is not valid!"));
    // Rejected is also the result a dialog has before it is closed, so visibility is what proves
    // that it stayed open.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Field(entry.name), QStringLiteral("Gate"));
    EXPECT_EQ(Field(entry.port), QStringLiteral("6100"));

    dialog.FieldEdit(ConnectionField::Name)->setText(QStringLiteral(" Gate 2 "));
    dialog.FieldEdit(ConnectionField::UserName)->setText(QStringLiteral(" OPER "));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The name keeps its outer spaces, though a name of spaces alone is refused, while the user
    // name is trimmed before it is stored.
    EXPECT_EQ(Field(entry.name), QStringLiteral(" Gate 2 "));
    EXPECT_EQ(Field(entry.userName), QStringLiteral("OPER"));
    EXPECT_EQ(Field(entry.port), QStringLiteral("7000"));
}

} // namespace
