/*
 * Runs live and search backups for the main window, from the settings dialog to the closing of the
 * window that follows. A live backup reaches the connection thread through callbacks given to its
 * saving window. A search backup posts one filled order there, and messages coming back open, feed
 * and finish its progress window. Both find the server by slot at each use, since the connection
 * may end in between. Files for an optical disc go to a staging folder, handed on when the window
 * closes, and recorder notices enter through OnNotice().
 */
#include "backup/BackupCommands.h"

#include "ClientStrings.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "backup/BackupNames.h"
#include "backup/BackupTexts.h"
#include "backup/CBackupProgressDialog.h"
#include "backup/CDialogLiveSaving.h"
#include "backup/CDlgBackup.h"
#include "backup/DiscHandOff.h"
#include "backup/SearchBackupOrder.h"
#include "connection/CServer.h"
#include "connection/ConnectionReports.h"
#include "controls/CMessageBox.h"
#include "volumes/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {
bool IsLiveView(ViewMode m) {
    return m == ViewMode::Live || m == ViewMode::FullScreen;
}
} // namespace

BackupCommands::BackupCommands(SharedState& state, QWidget* window, BackupHooks hooks)
    : QObject(window), m_state(state), m_window(window), m_hooks(std::move(hooks)) {
    // A nonzero WParam means the start failed; a message without a payload gives an empty text.
    m_messages.On(WM_SEARCH_BACKUP_STARTED, [this](AppMessage& m) {
        OnSearchStarted(m.WParam() != 0, m.TakePayload<QString>().value_or(QString()));
    });
    // Passed on at once rather than posted again, so a line never lands after the run's end.
    m_messages.On(WM_BACKUP_TEXT, [this](AppMessage& m) {
        if (m_progress)
            m_progress->event(&m);
    });
    m_messages.On(WM_SEARCH_BACKUP_ENDED,
                  [this](AppMessage& m) { OnSearchEnded(m.TakePayload<QString>().value_or(QString())); });
    // Passes the stop on under the same id to the connection thread that runs the search backup.
    m_messages.On(WM_SEARCH_BACKUP_STOP, [this](AppMessage&) { PostToRun(WM_SEARCH_BACKUP_STOP); });
}

BackupCommands::~BackupCommands() {
    // The windows are the main window's children; they go with it.
}

// The message table gets the event first; what it doesn't take goes to QObject, so Qt's own events
// keep working.
bool BackupCommands::event(QEvent* e) {
    return m_messages.Dispatch(e, *this) || QObject::event(e);
}

CDlgBackup* BackupCommands::BackupDialog() const {
    return m_dialog;
}

CDialogLiveSaving* BackupCommands::LiveWindow() const {
    return m_live;
}

CBackupProgressDialog* BackupCommands::ProgressWindow() const {
    return m_progress;
}

RecorderEntry* BackupCommands::ActiveConnected() const {
    RecorderEntry* active = m_state.activeRecorder.load();
    return active && active->connected ? active : nullptr;
}

// The dialog gets a bare pointer to the request, so the caller must keep it alive: the live backup
// captures a shared pointer in its accepted handler, the search backup passes a member.
CDlgBackup* BackupCommands::OpenBackupDialog(RecorderEntry& entry, int mode, BackupRequest* request) {
    auto* dialog = new CDlgBackup(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->SetRecorder(entry);
    dialog->SetRequest(request);
    dialog->SetMode(mode);
    dialog->SetWorkingSettings(&m_working);
    if (mode == CDlgBackup::kSearchMode && m_hooks.searchTime)
        dialog->SetInitialTime(m_hooks.searchTime());
    m_dialog = dialog;
    return dialog;
}

// For an optical drive, the staging folder is both returned and left in `staging`, which later
// tells the closing code to hand it on. For other folders `staging` ends up empty and nothing is
// handed on. Both callers refuse an empty result.
QString BackupCommands::Destination(QString& staging) const {
    const QString folder = SavingFolderOf(m_working);
    staging.clear();
    if (Volumes::IsOptical(folder)) {
        staging = DiscHandOff::NewStagingFolder();
        return staging;
    }
    return BackupNames::WithSeparator(folder);
}

// Live backup.

void BackupCommands::OnLiveBackup() {
    RecorderEntry* entry = ActiveConnected();
    if (!entry) {
        if (m_hooks.setHint)
            m_hooks.setHint(QStringLiteral("Please select connected server"));
        return;
    }
    if (m_live || m_dialog)
        return;
    SetSavingFolder(m_working, m_hooks.savedFolder ? m_hooks.savedFolder() : QString());
    // A fresh request of its own: the search backup's stays as it was.
    auto request = std::make_shared<BackupRequest>();
    CDlgBackup* dialog = OpenBackupDialog(*entry, CDlgBackup::kLiveMode, request.get());
    // The pointer is compared before it is followed, so an entry that is no longer the active one
    // is not touched. ActiveConnected() also gives null after a lost connection, and then nothing
    // starts.
    connect(dialog, &QDialog::accepted, this, [this, entry, request] {
        // The recorder may have gone while the dialog was open.
        if (entry == ActiveConnected())
            StartLive(*entry, *request);
    });
    // open() returns at once; the backup goes on from the accepted signal.
    dialog->open();
}

void BackupCommands::StartLive(RecorderEntry& entry, const BackupRequest& request) {
    const QString destination = Destination(m_liveStaging);
    if (destination.isEmpty()) {
        CMessageBox::Show(m_window, BackupNames::RefusalText(BackupNames::Fit::FolderTooLong),
                          SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The callbacks keep the slot number rather than the entry, so each call asks for the server
    // that holds the slot at that moment.
    const int slot = entry.slot;
    m_liveSlot = slot;
    LiveSavingLink link;
    // Replies go through this object, which outlives the connection threads, and reach the window
    // only while it is open.
    link.clock = [this, slot](LiveSavingLink::ClockReply reply) {
        // The QPointer turns null when the window is deleted, so an answer from the server that
        // comes too late is dropped.
        QPointer<CDialogLiveSaving> window = m_live;
        CServer* server = m_hooks.server ? m_hooks.server(slot) : nullptr;
        if (!server) {
            PostCall(this, [reply] { reply(DVR_ERR_CLOSED, _sDVR_DTIME{}); });
            return;
        }
        server->RequestClock(this, [window, reply](int result, const _sDVR_DTIME& now) {
            if (window)
                reply(result, now);
        });
    };
    // A missing server counts as a failed start, unlike in the stop below, where it counts as
    // done.
    link.start = [this, slot](const BackupNames::LiveEntries& entries, LiveSavingLink::ResultReply reply) {
        QPointer<CDialogLiveSaving> window = m_live;
        CServer* server = m_hooks.server ? m_hooks.server(slot) : nullptr;
        if (!server) {
            PostCall(this, [reply] { reply(DVR_ERR_CLOSED); });
            return;
        }
        server->RequestLiveBackupStart(this, entries, [window, reply](int result) {
            if (window)
                reply(result);
        });
    };
    link.stop = [this, slot](LiveSavingLink::ResultReply reply) {
        QPointer<CDialogLiveSaving> window = m_live;
        CServer* server = m_hooks.server ? m_hooks.server(slot) : nullptr;
        if (!server) {
            // The connection thread has ended, and every connection closes before its thread
            // ends: the recorder library closed the files with it.
            PostCall(this, [reply] { reply(DVR_OK); });
            return;
        }
        server->RequestLiveBackupStop(this, [window, reply](int result) {
            if (window)
                reply(result);
        });
    };
    // The stop is posted ahead of the play to the same server, so the stream is asked to end
    // before it is asked to begin again.
    link.restartLive = [this, slot] {
        if (CServer* server = m_hooks.server ? m_hooks.server(slot) : nullptr) {
            PostToThread(server, WM_STREAM_STOP);
            PostToThread(server, WM_LIVE_PLAY);
        }
    };
    auto* window = new CDialogLiveSaving(m_window, std::move(link));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    window->SetRecorder(Field(entry.name), entry.cameraCount);
    window->SetRequest(request);
    window->SetDestination(destination);
    // Set before open(), because the callbacks read m_live at the moment the window calls them.
    m_live = window;
    // QDialog emits finished for acceptance and rejection alike, so the clean-up in LiveClosed()
    // doesn't depend on how the window was ended.
    connect(window, &QDialog::finished, this, [this] { LiveClosed(); });
    if (m_hooks.setHint)
        m_hooks.setHint(ClientStrings::Load(IDS_LIVE_BACKUP_STOP_HINT));
    window->open();
}

// The staging folder is handed on only now, when the window has finished, and its name is then
// cleared so that a later close can't hand on the same folder again.
void BackupCommands::LiveClosed() {
    m_liveSlot = -1;
    if (m_hooks.setHint)
        m_hooks.setHint(m_state.Mode() == ViewMode::Live ? ClientStrings::Load(IDS_LIVE_BACKUP_START_HINT)
                                                         : QStringLiteral(" "));
    if (!m_liveStaging.isEmpty())
        DiscHandOff::HandOff(m_liveStaging, DiscHandOff::kLiveDiscFolder);
    m_liveStaging.clear();
}

// Does nothing unless a live backup is saving. The failure text is posted ahead of the stop, so
// the window is sent the two in that order.
void BackupCommands::FailLiveBackup() {
    if (!m_live || !m_live->IsSaving())
        return;
    PostToWindow(m_live, WM_BACKUP_TEXT, 0, 0, MakePayload<QString>(BackupTexts::kFailedToBackup));
    // The files end where the connection broke: the stop says so rather than calling them done.
    PostToWindow(m_live, WM_LIVE_BACKUP_STOP, CDialogLiveSaving::kStopConnectionLost, 0,
                 MakePayload<QString>(BackupTexts::kConnectionLost));
}

// True means the disconnection may go ahead, which is also the answer, without a question, when
// nothing is being saved. On "No" nothing is posted and the backup goes on.
bool BackupCommands::ConfirmDisconnect() {
    if (!m_live || !m_live->IsSaving())
        return true;
    const auto answer =
        CMessageBox::Show(m_window, ClientStrings::Load(IDS_LIVE_BACKUP_TERMINATE), SharedState::AppTitle(),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (answer != QMessageBox::Yes)
        return false;
    // The stop goes to the connection thread ahead of the disconnection asked next.
    PostToWindow(m_live, WM_LIVE_BACKUP_STOP, CDialogLiveSaving::kStopByOperator);
    return true;
}

// Search backup.

void BackupCommands::OnSearchBackup() {
    // The progress window blocks a new backup even after its run has ended, because its closing
    // still has to hand on the staging folder and clear the slot.
    if (m_dialog || m_progress)
        return;
    SetSavingFolder(m_working, m_hooks.savedFolder ? m_hooks.savedFolder() : QString());
    RecorderEntry* entry = m_state.activeRecorder.load();
    if (!entry)
        return;
    CDlgBackup* dialog = OpenBackupDialog(*entry, CDlgBackup::kSearchMode, &m_request);
    connect(dialog, &QDialog::accepted, this, [this, entry] {
        if (entry == m_state.activeRecorder.load())
            StartSearch(*entry);
    });
    dialog->open();
}

// Resets what the last run left, settles the folder, fills the order and posts it. No window opens
// here: the progress window is made by OnSearchStarted() when the start message comes back.
void BackupCommands::StartSearch(RecorderEntry& entry) {
    m_failureShown = false;
    m_stopping = false;
    m_searchWhy.clear();
    QString folder = SavingFolderOf(m_working);
    // A folder that no longer exists, such as one on a removed drive, is replaced by the default,
    // which is also saved through the hook. Optical drives skip the test, since their files go to
    // a staging folder first.
    if (!Volumes::IsOptical(folder) && !QFileInfo(folder).isDir()) {
        folder = DefaultSavingFolder();
        SetSavingFolder(m_working, folder);
        if (m_hooks.saveFolder)
            m_hooks.saveFolder(folder);
    }
    // Kept because the working folder may be switched to the staging folder below;
    // RestoreWorkingFolder() puts this one back.
    m_remembered = folder;
    const QString destination = Destination(m_searchStaging);
    SearchBackupOrder order;
    // The order takes a copy, so cameras struck out for this recorder stay as chosen in m_request.
    // With 4 cameras, entries 0 to 3 are kept and those from 4 up are marked as not included; a
    // negative count strikes out all of them.
    order.request = m_request;
    // Only the recorder's cameras can finish; a value left from a larger recorder would keep the
    // run waiting for ever.
    for (int c = std::clamp(entry.cameraCount, 0, DVR_MAX_CAMERAS); c < DVR_MAX_CAMERAS; ++c)
        order.request.cameras[c] = BackupRequest::kNotIncluded;
    // Refused when there is no destination or the names can't be filled in. The working folder
    // hasn't been switched yet, so clearing the staging name is enough to leave no trace for a
    // later close.
    if (destination.isEmpty() || !BackupNames::FillSearch(destination, Field(entry.name), entry.cameraCount,
                                                          order.request, order.entries, order.names)) {
        CMessageBox::Show(m_window, BackupNames::RefusalText(BackupNames::Fit::FolderTooLong),
                          SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Warning);
        m_searchStaging.clear();
        return;
    }
    // From here until the run ends, the working settings name the staging folder, so they match
    // where the files are written.
    if (!m_searchStaging.isEmpty())
        SetSavingFolder(m_working, m_searchStaging);
    // Set before the order is posted, because stop requests and recorder notices are matched to
    // the run by this slot.
    m_searchSlot = entry.slot;
    // The thread gets its own copy: a later Backup never rewrites a request it has not read yet.
    if (CServer* server = m_hooks.server ? m_hooks.server(m_searchSlot) : nullptr)
        PostToThread(server, WM_SEARCH_BACKUP_START, 0, 0, MakePayload<SearchBackupOrder>(std::move(order)));
}

// ProgressClosing() sets the slot to -1, which skips the server lookup until the next start.
void BackupCommands::PostToRun(unsigned id, std::uintptr_t wParam, std::intptr_t lParam) {
    CServer* server = m_hooks.server && m_searchSlot >= 0 ? m_hooks.server(m_searchSlot) : nullptr;
    PostToThread(server, id, wParam, lParam);
}

// Stop and close are set as opposites: a running backup can be stopped but not closed, a failed
// start can only be closed. A second start message while the window is open is ignored.
void BackupCommands::OnSearchStarted(bool failed, const QString& text) {
    if (m_progress)
        return;
    auto* progress = new CBackupProgressDialog(
        m_window, [this] { PostToWindow(m_window, WM_SEARCH_BACKUP_STOP); }, [this] { ProgressClosing(); });
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowModality(Qt::WindowModal);
    progress->SetText(text);
    progress->EnableStop(!failed);
    progress->EnableClose(failed);
    m_progress = progress;
    progress->open();
}

// Ends the run on screen: the closing text comes first, then the reason kept by OnNotice() if a
// failure stopped it, and only then may the window be closed.
void BackupCommands::OnSearchEnded(const QString& text) {
    m_stopping = false;
    if (m_progress) {
        m_progress->AppendText(text);
        // A run stopped by its failure ends with why it failed.
        if (!m_searchWhy.isEmpty())
            m_progress->AppendText(m_searchWhy + QStringLiteral("\r\n"));
        m_progress->EnableStop(false);
        m_progress->EnableClose(true);
    }
    // Done even without a progress window, since StartSearch() switched the folder before there
    // was one.
    RestoreWorkingFolder();
}

// The hand-off waits for the window to close rather than for the run to end. Clearing the slot
// afterwards makes later channel and failure notices match no run.
void BackupCommands::ProgressClosing() {
    m_failureShown = false;
    if (!m_searchStaging.isEmpty())
        DiscHandOff::HandOff(m_searchStaging, DiscHandOff::kSearchDiscFolder);
    m_searchStaging.clear();
    m_searchSlot = -1;
    RestoreWorkingFolder();
}

// The remembered folder is not cleared, so the calls at the end of the run and at closing set the
// same value twice. It is empty before the first search backup, and then nothing changes.
void BackupCommands::RestoreWorkingFolder() {
    if (!m_remembered.isEmpty())
        SetSavingFolder(m_working, m_remembered);
}

// An enabled stop button is the sign that the run is still going; a failed start and an ended run
// both have it off. The flag keeps the failure text to one line per run.
void BackupCommands::FailSearchBackup() {
    if (!m_progress || !m_progress->IsStopEnabled() || m_failureShown)
        return;
    m_failureShown = true;
    m_progress->AppendText(BackupTexts::kFailedToBackup);
    m_progress->EnableStop(false);
    m_progress->EnableClose(true);
}

// False means the notice is not about a backup. Every kind inside the range returns true, even
// when it is ignored, so the caller can tell it was taken here.
bool BackupCommands::OnNotice(unsigned kind, std::intptr_t lParam, const RecorderNotice& notice) {
    if (kind < DVR_NOTIFY_BACKUP_CHANNEL_DONE || kind > DVR_NOTIFY_BACKUP_NO_DATA)
        return false;
    const int slot = notice.slot;
    RecorderEntry* entry = slot >= 0 && slot < kMaxRecorders ? m_state.recorders[slot].load() : nullptr;
    // A notice of an earlier connection of the slot concerns nobody now.
    if (!entry || entry->sdkHandle != notice.handle)
        return true;
    const ViewMode mode = m_state.Mode();
    switch (kind) {
    case DVR_NOTIFY_BACKUP_CHANNEL_DONE:
    case DVR_NOTIFY_BACKUP_NO_DATA:
        // The run is sent 2 for a finished channel and 0 for one without data, with the channel
        // from bits 16 to 31 of lParam: 0x00030001 gives 3. The cast to unsigned comes before the
        // shift, so a sign bit isn't carried down.
        if (mode == ViewMode::Search && slot == m_searchSlot)
            PostToRun(WM_SEARCH_BACKUP_CHANNEL_DONE, kind == DVR_NOTIFY_BACKUP_CHANNEL_DONE ? 2 : 0,
                      static_cast<std::intptr_t>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF));
        return true;
    case DVR_NOTIFY_BACKUP_NETWORK_ERROR:
        if (mode != ViewMode::Search)
            return true;
        // Comes before the message box, which waits for the operator, so the progress window
        // already shows the failure and can be closed afterwards.
        FailSearchBackup();
        CMessageBox::Show(m_window, QStringLiteral("Network error!"), QStringLiteral("Backup Fail"),
                          QMessageBox::Ok, QMessageBox::Warning);
        // The reason is left before the disconnection is asked for, so it is in place when the
        // slot goes down.
        if (m_hooks.setPendingReason)
            m_hooks.setPendingReason(slot, ClientStrings::Load(IDS_REMOTE_DISCONNECTED));
        if (m_hooks.disconnectSlot)
            m_hooks.disconnectSlot(slot);
        return true;
    case DVR_NOTIFY_BACKUP_FAILED:
        if (mode == ViewMode::Search) {
            // Several failure notices may come for one run; the first is acted on. Those of
            // another slot, or after a failure already shown, are dropped.
            if (m_failureShown || m_stopping || slot != m_searchSlot)
                return true;
            // The flags and the reason are set before the stop is posted and the box is shown:
            // more notices can arrive while the box waits, and OnSearchEnded() needs the reason
            // when the run ends.
            m_stopping = true;
            m_failureShown = true;
            m_searchWhy = BackupTexts::FailureReason(notice.backupError);
            PostToRun(WM_SEARCH_BACKUP_STOP);
            QString text = ClientStrings::Load(IDS_BACKUP_FAILED);
            if (!m_searchWhy.isEmpty())
                text += QStringLiteral("\n") + m_searchWhy;
            CMessageBox::Show(m_window, text, QStringLiteral("Backup Failed"), QMessageBox::Ok,
                              QMessageBox::Warning);
        } else if (IsLiveView(mode) && m_live && slot == m_liveSlot) {
            // In a live view the reason travels with the stop to the saving window, and no message
            // box is shown from here.
            PostToWindow(m_live, WM_LIVE_BACKUP_STOP, CDialogLiveSaving::kStopBackupFailed, 0,
                         MakePayload<QString>(BackupTexts::FailureReason(notice.backupError)));
        }
        return true;
    default:
        return true;
    }
}
