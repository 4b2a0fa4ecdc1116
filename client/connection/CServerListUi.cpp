#include "connection/CServerListUi.h"

#include "connection/CConnectionDlg.h"
#include "controls/CMessageBox.h"

bool CServerListUi::RunConnectionDialog(RecorderEntry& entry, const RecorderSlots& recorders, int ownSlot) {
    CConnectionDlg dialog(entry, recorders, ownSlot, m_parent);
    return dialog.DoModal() == QDialog::Accepted;
}

void CServerListUi::ShowMessage(const QString& text, const QString& caption) {
    CMessageBox::Show(m_parent, text, caption, QMessageBox::Ok, QMessageBox::Warning);
}

bool CServerListUi::Confirm(const QString& text, const QString& caption) {
    return CMessageBox::Show(m_parent, text, caption, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Question) == QMessageBox::Yes;
}
