#include "setup/SetupCommands.h"

#include "ClientStrings.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "app/SharedState.h"
#include "connection/CServer.h"
#include "connection/RecorderEntry.h"
#include "controls/CMessageBox.h"
#include "controls/WaitCursor.h"
#include "setup/CDialogSetup.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupBackups.h"
#include "setup/SetupReadReply.h"
#include "setup/UserAccounts.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>

SetupCommands::SetupCommands(SharedState& state, QWidget* window, QWidget* containerParent,
                             SetupCommandsHooks hooks)
    : QObject(window), m_state(state), m_window(window), m_hooks(std::move(hooks)) {
    m_container = new CDialogSetup(state, containerParent);
    m_container->save = [this] { Save(); };
    m_container->Create();
    m_container->hide();
}

SetupCommands::~SetupCommands() {
    m_state.setupPreviewWindow = nullptr;
    m_state.setupPreviewCamera = -1;
}

void SetupCommands::Request(RecorderEntry* active) {
    // The answer is awaited even when the message finds no thread: only an answer for an asked
    // recorder is taken.
    m_asked.emplace_back(active, false);
    PostToThread(m_hooks.server(active), WM_SETUP_REQUEST, 0, reinterpret_cast<std::intptr_t>(active));
}

void SetupCommands::SwitchTo(RecorderEntry* entry) {
    CServer* server = m_hooks.server(entry);
    if (!server)
        return;
    m_asked.emplace_back(entry, true);
    PostToThread(server, WM_SETUP_REQUEST, 0, reinterpret_cast<std::intptr_t>(entry));
}

void SetupCommands::OnReply(AppMessage& m) {
    std::optional<SetupReadReply> reply = m.TakePayload<SetupReadReply>();
    if (!reply)
        return;
    const auto asked =
        std::find_if(m_asked.begin(), m_asked.end(), [&](const auto& a) { return a.first == reply->entry; });
    const bool wanted = asked != m_asked.end() && reply->entry && reply->entry->connected;
    const bool switching = wanted && asked->second;
    if (asked != m_asked.end())
        m_asked.erase(asked);
    if (!wanted) {
        // Nobody waits for this setup any more; the recorder's lock goes back at once.
        if (reply->record)
            Release(reply->entry);
        return;
    }
    if (!reply->record) {
        if (!switching && m_hooks.relatchModeButton)
            m_hooks.relatchModeButton();
        CMessageBox::Show(m_window,
                          ClientStrings::Load(reply->result == DVR_ERR_LOCKED ? IDS_SERVER_IN_SETUP
                                                                              : IDS_ANOTHER_CLIENT_IN_SETUP),
                          SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Information);
        return;
    }
    if (switching) {
        if (m_state.Mode() != ViewMode::RemoteSetup) {
            Release(reply->entry);
            return;
        }
        RecorderEntry* old = m_entry;
        if (old && old != reply->entry) {
            Release(old);
            if (CServer* server = m_hooks.server(old))
                PostToThread(server, WM_STREAM_STOP);
        }
        Install(reply->entry, std::move(reply->record));
        if (m_hooks.makeActive)
            m_hooks.makeActive(reply->entry);
        if (CServer* server = m_hooks.server(reply->entry))
            PostToThread(server, WM_LIVE_PLAY);
        return;
    }
    if (m_state.Mode() == ViewMode::RemoteSetup && m_entry && m_entry != reply->entry)
        Release(m_entry);
    Install(reply->entry, std::move(reply->record));
    if (m_state.Mode() != ViewMode::RemoteSetup && (!m_hooks.enterSetupMode || !m_hooks.enterSetupMode()))
        Leave();
}

void SetupCommands::Install(RecorderEntry* entry, std::shared_ptr<CSetupRecord> record) {
    m_container->Clear();
    m_lastOutcome.clear();
    m_record = std::move(record);
    m_entry = entry;
    const auto bytes = m_record->Bytes();
    m_received.assign(bytes.begin(), bytes.end());
    m_container->Refresh(*m_record, entry->slot);
}

void SetupCommands::Release(RecorderEntry* entry) {
    if (CServer* server = entry && entry->connected ? m_hooks.server(entry) : nullptr)
        server->RequestReleaseSetup();
}

void SetupCommands::Show(const QRect& area) {
    m_container->setGeometry(area);
    m_container->show();
    m_container->raise();
    m_container->setEnabled(!m_saving);
    m_container->SetPreviewActive(true);
}

void SetupCommands::Hide() {
    m_container->SetPreviewActive(false);
    m_container->hide();
}

void SetupCommands::Leave() {
    Hide();
    m_container->Clear();
    m_lastOutcome.clear();
    if (m_record)
        Release(m_entry);
    // A save on its way keeps its own reference; its answer finds no record and only reports.
    m_record.reset();
    m_received.clear();
    m_entry = nullptr;
}

void SetupCommands::Save() {
    if (!m_record || !m_entry || m_saving)
        return;
    CServer* server = m_hooks.server(m_entry);
    if (!server)
        return;
    {
        WaitCursor wait;
        m_container->SaveToRecord(*m_record);
        m_lastBackup = SetupBackups::Keep(Field(m_entry->name),
                                          SetupBackups::WithoutSecrets(m_record->versionCode, m_received));
    }
    m_saving = true;
    m_container->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string password(m_entry->password, strnlen(m_entry->password, sizeof m_entry->password));
    // The answer runs through the window's message map, which outlives this object.
    server->RequestWriteSetup(m_window, m_record, std::move(password),
                              [this, record = m_record](int result, bool same) {
                                  if (record == m_record) {
                                      OnSaved(result, same);
                                      return;
                                  }
                                  // The setup view was left while the save was on its way (its
                                  // recorder's connection went, say) and took the status line
                                  // with it: the outcome comes in a box.
                                  m_saving = false;
                                  QApplication::restoreOverrideCursor();
                                  ShowOutcome(SaveOutcomeText(result, same));
                              });
}

bool SetupCommands::IsAnswerLost(int result) {
    return result == DVR_ERR_TRANSFER || result == DVR_ERR_CLOSED || result == DVR_ERR_TIMEOUT;
}

QString SetupCommands::SaveOutcomeText(int result, bool readBackSame) const {
    const QString kept = m_lastBackup.isEmpty() ? SetupBackups::Folder() : m_lastBackup;
    // The request may have reached the recorder before the connection went: nobody can say
    // whether it kept the new setup, and the operator must not read that nothing was saved.
    if (IsAnswerLost(result))
        return QStringLiteral(
                   "The connection to the recorder was lost during the save: whether the recorder "
                   "kept the new setup is not known. Check it in Setup once it is connected again; "
                   "the setup before the save is in %1.")
            .arg(kept);
    if (result != DVR_OK)
        return QStringLiteral("The recorder refused the setup (code %1); nothing was saved.").arg(result);
    if (!readBackSame)
        return QStringLiteral("Save failed: the recorder's setup differs from what was sent. "
                              "The setup before the save is in %1.")
            .arg(kept);
    return QStringLiteral("Setup saved.");
}

void SetupCommands::ShowOutcome(const QString& text) {
    CMessageBox::Show(m_window, text, SharedState::AppTitle(), QMessageBox::Ok,
                      text == QStringLiteral("Setup saved.") ? QMessageBox::Information
                                                             : QMessageBox::Warning);
}

void SetupCommands::ReportLastSave() {
    if (!m_lastOutcome.isEmpty())
        ShowOutcome(m_lastOutcome);
    m_lastOutcome.clear();
}

void SetupCommands::OnSaved(int result, bool readBackSame) {
    m_saving = false;
    QApplication::restoreOverrideCursor();
    m_container->setEnabled(true);
    const QString text = SaveOutcomeText(result, readBackSame);
    if (result != DVR_OK) {
        if (m_hooks.setStatus)
            m_hooks.setStatus(text);
        if (IsAnswerLost(result)) {
            // The view changes with the lost connection and takes the status line with it.
            ShowOutcome(text);
        } else {
            m_lastOutcome = text;
        }
        return;
    }
    if (m_record->adminPasswordChanged) {
        // The recorder took the record, and with it ADMIN's new password, whatever its read-back
        // shows: the connection ends, and an entry that logs in as ADMIN keeps the new password
        // for the next one (an entry of another user keeps its own).
        m_record->adminPasswordChanged = 0;
        RecorderEntry* entry = m_entry;
        const int admin = UserAccounts::Find(*m_record, UserAccounts::kAdminId);
        const bool keep = admin >= 0 && Field(entry->userName).toStdString() == UserAccounts::kAdminId;
        const QString password =
            keep ? QString::fromStdString(UserAccounts::Password(m_record->User(admin))) : QString();
        if (m_hooks.disconnect)
            m_hooks.disconnect(entry,
                               QStringLiteral("Remote is disconnected because Admin's Password is changed!"));
        // Only after the connection was asked to end: a connection thread reads the password
        // while it logs in.
        if (keep && m_hooks.storePassword)
            m_hooks.storePassword(entry, password);
        return;
    }
    if (!readBackSame) {
        if (m_hooks.setStatus)
            m_hooks.setStatus(text);
        m_lastOutcome = text;
        return;
    }
    const auto bytes = m_record->Bytes();
    m_received.assign(bytes.begin(), bytes.end());
    if (m_hooks.setStatus)
        m_hooks.setStatus(text);
    m_lastOutcome = text;
    if (m_hooks.refreshTitles)
        m_hooks.refreshTitles(m_entry->slot);
}
