#pragma once
// The client's main window on a program folder of its own whose server list holds recorders on
// loopback, as a fixture starts it before driving it: the message boxes it shows are kept in
// `shown` and answered with `answer`. A fixture derives from this beside its gtest base and calls
// CloseWindow() in its TearDown, so the window is gone before the recorders it talks to.
#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/ProgramFolder.h"
#include "app/SharedState.h"
#include "controls/CMessageBox.h"
#include "settings/LocalSettings.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ClientWindow {
protected:
    // The window over a server list of these recorders (and these local settings, where given),
    // shown and not yet logged in.
    void OpenWindow(const std::vector<SeedRecorder>& recorders,
                    const std::optional<LocalSettings>& settings = std::nullopt) {
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        ASSERT_TRUE(SeedServerList(recorders, keyring));
        if (settings) {
            ASSERT_TRUE(SaveLocalSettings(LocalSettingsPath(ProgramFolder::Configuration()), *settings));
        }
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return answer;
        });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
    }

    // Logs in to slot 0 until the first live picture has applied the account's rights: Search
    // and Setup answer the operator (until then "Setup" opens the local settings).
    void ConnectFirstSlot() {
        dialog->ConnectSlot(0);
        ASSERT_TRUE(WaitFor([&] {
            return Button(IDC_SEARCH_MODE)->isEnabled() && Button(IDC_SETUP)->isEnabled();
        })) << (shown.empty() ? std::string() : shown.back().toStdString());
    }

    void CloseWindow() {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }

    QTemporaryDir folder;
    SharedState state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
    std::vector<QString> shown;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};
