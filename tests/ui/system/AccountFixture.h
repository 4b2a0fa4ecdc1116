#pragma once

#include "app/FixedText.h"
#include "app/SharedState.h"
#include "connection/RecorderEntry.h"
#include "controls/CMessageBox.h"
#include "setup/CSetupRecord.h"
#include "setup/UserAccounts.h"

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A 16-camera record whose accounts a test writes itself, the recorder entry it is set up
// through (ADMIN, password 1234), and the message boxes answered and written down.
class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CMessageBox::SetResponderForTests([this](const QString& text, const QString& caption) {
            messages.push_back(caption + QStringLiteral(": ") + text);
            return answer;
        });
        SetField(recorder.name, QStringLiteral("Loopback"));
        SetField(recorder.address, QStringLiteral("127.0.0.1"));
        SetField(recorder.userName, QStringLiteral("ADMIN"));
        SetField(recorder.password, QStringLiteral("1234"));
        recorder.slot = 0;
        state.recorders[0] = &recorder;
    }
    void TearDown() override {
        state.recorders[0] = nullptr;
        CMessageBox::SetResponderForTests({});
    }

    std::uint8_t* Account(int slot, const char* id, const char* password, std::uint8_t group,
                          const char* mail = "", std::uint8_t notification = 0) {
        std::uint8_t* entry = record.User(slot);
        WriteBoundedText(UserAccounts::IdField(entry), UserAccounts::kIdBytes, id);
        WriteBoundedText(UserAccounts::PasswordField(entry), UserAccounts::kPasswordBytes, password);
        WriteBoundedText(UserAccounts::MailField(entry), UserAccounts::kMailBytes, mail);
        entry[UserAccounts::kNotifyAt] = notification;
        entry[UserAccounts::kGroupAt] = group;
        return entry;
    }
    // Empties the box and types the text key by key, as a keyboard (or an input method, for
    // characters no key has) would.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    std::vector<std::uint8_t> Bytes() const { return {record.Bytes().begin(), record.Bytes().end()}; }

    SharedState state;
    RecorderEntry recorder{};
    CSetupRecord record{5};
    std::vector<QString> messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};
