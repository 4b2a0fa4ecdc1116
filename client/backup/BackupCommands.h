#pragma once

#include "app/MessageMap.h"
#include "app/SharedState.h"
#include "backup/BackupRequest.h"
#include "settings/LocalSettings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

class CBackupProgressDialog;
class CDialogLiveSaving;
class CDlgBackup;
class CServer;
class QWidget;
struct RecorderNotice;

// What the backup commands ask of the main window.
struct BackupHooks {
    // The recorder slot's connection thread, or null.
    std::function<CServer*(int slot)> server;
    // The saving folder of the local settings, and saving a new one into them.
    std::function<QString()> savedFolder;
    std::function<void(const QString&)> saveFolder;
    // The search date-time the search backup's range starts from.
    std::function<QDateTime()> searchTime;
    // Status bar pane 1.
    std::function<void(const QString&)> setHint;
    // The text shown once a connection is closed, and closing the recorder's connection.
    std::function<void(int slot, const QString&)> setPendingReason;
    std::function<void(int slot)> disconnectSlot;
};

// The main window's part of backups: the "Live Backup" and "Backup" commands with their dialogs,
// the search backup's messages from the connection thread, the recorder library's backup events,
// the backup failures the connections report, and the disc hand-off when a backup went to a disc
// drive. User-interface thread only; every recorder library call runs on the recorder's
// connection thread, asked by message.
class BackupCommands : public QObject {
    Q_OBJECT
public:
    BackupCommands(SharedState& state, QWidget* window, BackupHooks hooks);
    ~BackupCommands() override;

    // The main window's catalogue messages of backups go here: WM_SEARCH_BACKUP_STARTED,
    // WM_BACKUP_TEXT, WM_SEARCH_BACKUP_ENDED and WM_SEARCH_BACKUP_STOP.
    static constexpr unsigned kMessages[] = {WM_SEARCH_BACKUP_STARTED, WM_BACKUP_TEXT, WM_SEARCH_BACKUP_ENDED,
                                             WM_SEARCH_BACKUP_STOP};
    bool event(QEvent* e) override;

    // The "Live Backup" button (Live) and the "Backup" button (Search).
    void OnLiveBackup();
    void OnSearchBackup();

    // WM_DVR_NOTIFY of the backup kinds (2 to 5); true when it was one.
    bool OnNotice(unsigned kind, std::intptr_t lParam, const RecorderNotice& notice);
    // A running live backup ends with "Failed to backup." (its recorder's connection broke).
    void FailLiveBackup();
    // A running search backup of the active recorder says "Failed to backup." once.
    void FailSearchBackup();
    // Before the operator disconnects: a running live backup asks first (string 138) and is
    // stopped on Yes. False when the operator keeps it running.
    bool ConfirmDisconnect();

    // The windows while they are open (tests and the connection texts look at them).
    CDlgBackup* BackupDialog() const;
    CDialogLiveSaving* LiveWindow() const;
    CBackupProgressDialog* ProgressWindow() const;
    const BackupRequest& SearchRequest() const { return m_request; }
    QString WorkingFolder() const { return SavingFolderOf(m_working); }

private:
    RecorderEntry* ActiveConnected() const;
    CDlgBackup* OpenBackupDialog(RecorderEntry& entry, int mode, BackupRequest* request);
    // The destination of a run: a staging folder of its own for a disc, else the working folder.
    // Empty when no staging folder could be made.
    QString Destination(QString& staging) const;
    void StartLive(RecorderEntry& entry, const BackupRequest& request);
    void LiveClosed();
    void StartSearch(RecorderEntry& entry);
    void OnSearchStarted(bool failed, const QString& text);
    void OnSearchEnded(const QString& text);
    void ProgressClosing();
    void RestoreWorkingFolder();
    void PostToRun(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    SharedState& m_state;
    QWidget* m_window;
    BackupHooks m_hooks;
    MessageMap m_messages;

    // The working saving folder, in a record the folder chooser writes.
    LocalSettings m_working{};
    QString m_remembered;
    // The search backup's request, kept for the whole run.
    BackupRequest m_request;
    // The recorder slot of the search backup that runs, -1 for none.
    int m_searchSlot = -1;
    // The staging folders of the runs going to a disc; empty otherwise.
    QString m_liveStaging;
    QString m_searchStaging;
    // A backup failure is reported once per run.
    bool m_failureShown = false;
    // Why the search backup that runs failed; empty while it has not.
    QString m_searchWhy;
    bool m_stopping = false;

    QPointer<CDlgBackup> m_dialog;
    QPointer<CDialogLiveSaving> m_live;
    QPointer<CBackupProgressDialog> m_progress;
    int m_liveSlot = -1;
};
