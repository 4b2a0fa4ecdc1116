/*
 * Shows a growing text and two buttons whose states the owner sets. Text arrives through SetText,
 * AppendText or a posted WM_BACKUP_TEXT, is kept in m_text, and Show writes it whole into the box.
 * Stop and closing are passed on through the two callbacks given at construction.
 */
#include "backup/CBackupProgressDialog.h"

#include "BackupTemplates.h"
#include "backup/BackupTexts.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QTextEdit>

CBackupProgressDialog::CBackupProgressDialog(QWidget* parent, std::function<void()> stop,
                                             std::function<void()> closing)
    : CSkinDialog(kBackupProgressTemplate, parent), m_stop(std::move(stop)), m_closing(std::move(closing)) {
    setObjectName(QStringLiteral("BackupProgress"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_messages.On(WM_BACKUP_TEXT, [this](AppMessage& m) {
        if (auto text = m.TakePayload<QString>())
            AppendText(*text);
    });
}

bool CBackupProgressDialog::event(QEvent* e) {
    return m_messages.Dispatch(e, *this) || CSkinDialog::event(e);
}

bool CBackupProgressDialog::OnInitDialog() {
    if (auto* text = Get<QTextEdit>(IDC_PROGRESS_TEXT))
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (auto* stop = Get<QAbstractButton>(IDC_PROGRESS_STOP))
        connect(stop, &QAbstractButton::clicked, this, [this] {
            if (!m_stopEnabled)
                return;
            // Disabled before the callback runs, so a second click cannot ask for another stop.
            EnableStop(false);
            if (m_stop)
                m_stop();
        });
    // The setters store their values even while the controls do not exist yet. These calls bring
    // the new controls in line with whatever was set before.
    EnableStop(m_stopEnabled);
    EnableClose(m_closeEnabled);
    Show();
    return true;
}

void CBackupProgressDialog::SetText(const QString& text) {
    m_text = text;
    Show();
}

void CBackupProgressDialog::AppendText(const QString& text) {
    m_text += text;
    Show();
}

void CBackupProgressDialog::Show() {
    auto* edit = Get<QTextEdit>(IDC_PROGRESS_TEXT);
    if (!edit)
        return;
    edit->setPlainText(BackupTexts::ForDisplay(m_text));
    // Replacing the text loses the scroll position, so the view is moved to the newest line each
    // time.
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

void CBackupProgressDialog::EnableStop(bool enabled) {
    m_stopEnabled = enabled;
    if (QWidget* stop = Control(IDC_PROGRESS_STOP))
        stop->setEnabled(enabled);
}

void CBackupProgressDialog::EnableClose(bool enabled) {
    m_closeEnabled = enabled;
    if (QWidget* close = Control(kIdCancel))
        close->setEnabled(enabled);
}

void CBackupProgressDialog::OnCancel() {
    // While the backup saves, the window stays: Escape or the close box must not hide a running run.
    if (!m_closeEnabled)
        return;
    // Called while the window is still open, before the base class closes it.
    if (m_closing)
        m_closing();
    CSkinDialog::OnCancel();
}
