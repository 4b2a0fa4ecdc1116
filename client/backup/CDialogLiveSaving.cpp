/*
 * Runs one live backup from opening to Close. OnInitDialog asks for the recorder's time, Start
 * fills the request and sends it, and the answer sets m_saving and enables Stop. The operator's
 * Stop and reported failures both arrive as WM_LIVE_BACKUP_STOP and meet in OnStop, whose answer
 * shows the final text and enables Close. Recorder, destination and options must be set before the
 * dialog initialises, because Start uses them.
 */
#include "backup/CDialogLiveSaving.h"

#include "BackupTemplates.h"
#include "app/MessagePosting.h"
#include "backup/BackupTexts.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QTextEdit>

CDialogLiveSaving::CDialogLiveSaving(QWidget* parent, LiveSavingLink link)
    : CSkinDialog(kLiveSavingTemplate, parent), m_link(std::move(link)) {
    setObjectName(QStringLiteral("LiveBackup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_messages.On(WM_LIVE_BACKUP_STOP, [this](AppMessage& m) {
        // wParam carries the reason and the payload an optional sentence explaining it; without
        // one the explanation is empty.
        OnStop(static_cast<int>(m.WParam()), m.TakePayload<QString>().value_or(QString()));
    });
    m_messages.On(WM_BACKUP_TEXT, [this](AppMessage& m) {
        if (auto text = m.TakePayload<QString>())
            Show(*text);
    });
}

bool CDialogLiveSaving::event(QEvent* e) {
    return m_messages.Dispatch(e, *this) || CSkinDialog::event(e);
}

void CDialogLiveSaving::SetRecorder(const QString& name, int cameraCount) {
    m_recorderName = name;
    m_cameraCount = std::clamp(cameraCount, 0, DVR_MAX_CAMERAS);
}

QStringList CDialogLiveSaving::IncludedNames() const {
    QStringList names;
    // The index is the camera index, which holds because FillLive gives a full name to every
    // camera, ticked or not.
    for (int c = 0; c < m_fullNames.size(); ++c)
        if (m_options.Includes(c))
            names << m_fullNames[c];
    return names;
}

QStringList CDialogLiveSaving::Files() const {
    QStringList files;
    for (const QString& name : IncludedNames())
        files << name + QStringLiteral(".avi");
    return files;
}

bool CDialogLiveSaving::OnInitDialog() {
    if (auto* text = Get<QTextEdit>(IDC_LIVE_SAVING_TEXT))
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (auto* stop = Get<QAbstractButton>(IDC_LIVE_SAVING_STOP))
        connect(stop, &QAbstractButton::clicked, this, [this, stop] {
            // Posted instead of called, so the operator's stop takes the same way through the
            // message map as a failure does.
            if (stop->isEnabled())
                PostToWindow(this, WM_LIVE_BACKUP_STOP, kStopByOperator);
        });
    if (auto* close = Get<QAbstractButton>(IDC_LIVE_SAVING_CLOSE))
        connect(close, &QAbstractButton::clicked, this, [this] { accept(); });
    SetButtons(false, false);
    Show(QString());
    // The names carry the recorder's own time, which its connection thread reads.
    m_wait.emplace();
    if (m_link.clock)
        m_link.clock([this](int result, const _sDVR_DTIME& now) { Start(result, now); });
    else
        Start(DVR_ERR_CLOSED, _sDVR_DTIME{});
    return true;
}

void CDialogLiveSaving::Start(int clockResult, const _sDVR_DTIME& now) {
    // The common end of every failed start: the wait state is lifted and only Close is enabled, as
    // there is nothing to stop.
    const auto failed = [this](bool cannotCreate) {
        m_wait.reset();
        Show(BackupTexts::StartFailed(cannotCreate));
        SetButtons(false, true);
    };
    // The clock's result is tested first, so no names are built from a time that was not read.
    if (clockResult != DVR_OK || !BackupNames::FillLive(m_destination, m_recorderName, now, m_cameraCount,
                                                        m_options, m_request, m_fullNames)) {
        failed(false);
        return;
    }
    const QString saving = BackupTexts::LiveStarted(IncludedNames());
    if (!m_link.start) {
        failed(false);
        return;
    }
    m_link.start(m_request, [this, saving, failed](int result) {
        if (result != DVR_OK) {
            // DVR_ERR_NO_DATA from the start adds the line "Cannot create saving file(s)...";
            // other errors show just the failed start.
            failed(result == DVR_ERR_NO_DATA);
            return;
        }
        m_wait.reset();
        m_saving = true;
        Show(saving);
        SetButtons(true, false);
    });
}

void CDialogLiveSaving::OnStop(int reason, const QString& why) {
    // A stop that comes before the start was confirmed, or after the run has ended, has no effect.
    if (!m_saving)
        return;
    // A failure that comes while the operator's stop is on its way still counts: the files may
    // be cut all the same.
    if (reason != kStopByOperator && m_failure == kStopByOperator) {
        // Only the first failure is kept. If the disk fills up after the operator pressed Stop,
        // the reason is stored here, the return below prevents a second stop request, and the
        // final text still reports the failure.
        m_failure = reason;
        m_failureWhy = why;
    }
    if (m_stopping)
        return;
    m_stopping = true;
    m_wait.emplace();
    SetButtons(false, false);
    const auto stopped = [this](int result) {
        const bool ok = result == DVR_OK;
        // Live view is restarted only after a stop that succeeded.
        if (ok && m_link.restartLive)
            m_link.restartLive();
        // m_failure is read when the answer arrives, not when the stop was asked for, so a failure
        // reported in between is included.
        Show(BackupTexts::LiveStopped(IncludedNames(), ok, m_failure, m_failureWhy));
        m_saving = false;
        m_stopping = false;
        SetButtons(false, true);
        m_wait.reset();
    };
    if (m_link.stop)
        m_link.stop(stopped);
    else
        stopped(DVR_ERR_CLOSED);
}

void CDialogLiveSaving::Show(const QString& text) {
    m_text = text;
    auto* edit = Get<QTextEdit>(IDC_LIVE_SAVING_TEXT);
    if (!edit)
        return;
    edit->setPlainText(BackupTexts::ForDisplay(m_text));
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

void CDialogLiveSaving::SetButtons(bool stop, bool close) {
    if (QWidget* w = Control(IDC_LIVE_SAVING_STOP))
        w->setEnabled(stop);
    if (QWidget* w = Control(IDC_LIVE_SAVING_CLOSE))
        w->setEnabled(close);
}

void CDialogLiveSaving::OnCancel() {
    // Only "Close" ends the window: a recording in progress is stopped with "Stop" first.
    if (QWidget* close = Control(IDC_LIVE_SAVING_CLOSE); close && close->isEnabled())
        CSkinDialog::OnCancel();
}
