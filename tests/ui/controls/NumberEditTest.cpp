#include "controls/CMessageBox.h"
#include "controls/CNumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NumberEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMessageBox::SetResponderForTests([this](const QString& text, const QString& caption) {
            messages.push_back(caption + QStringLiteral(": ") + text);
            return QMessageBox::Ok;
        });
        edit.show();
    }
    void TearDown() override { CMessageBox::SetResponderForTests({}); }

    void LoseFocus() {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    }

    CNumberEdit edit;
    std::vector<QString> messages;
    const QString kRefusal = QStringLiteral("Ubo Remote: Password can be only decimal digit (1~4).");
};

TEST_F(NumberEditTest, MaximumIsAppliedWhenTheBoxLosesTheFocus) {
    struct Case {
        int max;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {100, "250", "100"}, {100, "", "0"}, {100, "100", "100"},
        {100, "42", "42"},   {0, "", ""},    {0, "250", "250"},
    };
    for (const Case& c : cases) {
        edit.SetMax(c.max);
        edit.setText(QString::fromLatin1(c.typed));
        LoseFocus();
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown))
            << "max " << c.max << " typed '" << c.typed << "'";
        EXPECT_EQ(edit.LastValue(), CNumberEdit::DecimalValue(QString::fromLatin1(c.shown)));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(NumberEditTest, TextLimitDefaultsToEightAndRefusesLessThanOne) {
    QTest::keyClicks(&edit, QStringLiteral("1234567890"));
    EXPECT_EQ(edit.text(), QStringLiteral("12345678"));
    EXPECT_EQ(edit.SetLimit(0), -1);
    EXPECT_EQ(edit.Limit(), 8);
    EXPECT_EQ(edit.SetLimit(3), 0);
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("98765"));
    EXPECT_EQ(edit.text(), QStringLiteral("987"));
    EXPECT_EQ(edit.LastValue(), 987);
}

TEST_F(NumberEditTest, PasswordDigitsRefuseATypedCharacterOutsideOneToFour) {
    edit.SetPasswordDigits(true);
    QTest::keyClicks(&edit, QStringLiteral("13"));
    QTest::keyClick(&edit, Qt::Key_5);
    QTest::keyClick(&edit, Qt::Key_A);
    QTest::keyClick(&edit, Qt::Key_4);
    EXPECT_EQ(edit.text(), QStringLiteral("134"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kRefusal);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("13"));
    EXPECT_EQ(edit.LastText(), QStringLiteral("13"));
    EXPECT_EQ(messages.size(), 2u) << "Backspace is allowed";
}

TEST_F(NumberEditTest, PasswordDigitsClearAPastedTextHoldingALetter) {
    edit.SetPasswordDigits(true);
    QApplication::clipboard()->setText(QStringLiteral("12a4"));
    edit.paste();
    EXPECT_TRUE(edit.text().isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kRefusal);

    QApplication::clipboard()->setText(QStringLiteral("4321"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("4321"));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(NumberEditTest, WithoutPasswordDigitsAnyTextIsKept) {
    QTest::keyClicks(&edit, QStringLiteral("9a"));
    EXPECT_EQ(edit.text(), QStringLiteral("9a"));
    EXPECT_TRUE(messages.empty());
}

} // namespace
