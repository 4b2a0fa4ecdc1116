/*
 * Edits one recorder entry through five text fields. The fields are created with input rules,
 * filled from the entry, and on OK read back into a separate set of values, which is checked
 * before the entry is touched. FieldEdit ties the field names used by the check to the controls,
 * so a refusal can put the focus on the field at fault.
 */
#include "connection/CConnectionDlg.h"

#include "ClientTemplates.h"
#include "app/SharedState.h"
#include "controls/CMessageBox.h"
#include "controls/CNumberEdit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
struct Limit {
    int id;
    int maxLength;
};
constexpr Limit kLimits[] = {{IDC_CONNECTION_NAME, 30},
                             {IDC_CONNECTION_USER, 7},
                             {IDC_CONNECTION_PASSWORD, 7},
                             {IDC_CONNECTION_PORT, 10}};
} // namespace

// The entry and the recorder slots are held by reference and must outlive the dialog.
CConnectionDlg::CConnectionDlg(RecorderEntry& entry, const RecorderSlots& recorders, int ownSlot,
                               QWidget* parent)
    : CSkinDialog(kConnectionDialogTemplate, parent), m_entry(entry), m_recorders(recorders),
      m_ownSlot(ownSlot) {
    // Called from this constructor and not the base's, since virtual calls made during base
    // construction would not reach the overrides below.
    Create();
}

QWidget* CConnectionDlg::CreateControl(const ControlTemplate& control, QWidget* parent) {
    // The password takes only the digits 1 to 4 (saying so when refused); the port only digits.
    if (control.id == IDC_CONNECTION_PASSWORD || control.id == IDC_CONNECTION_PORT) {
        auto* edit = new CNumberEdit(parent);
        if (control.id == IDC_CONNECTION_PASSWORD) {
            edit->SetPasswordDigits(true);
            edit->setEchoMode(QLineEdit::Password);
        } else {
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), edit));
        }
        return edit;
    }
    return CSkinDialog::CreateControl(control, parent);
}

bool CConnectionDlg::OnInitDialog() {
    setWindowTitle(QString::fromUtf8(kConnectionDialogTemplate.caption));
    for (const Limit& l : kLimits) {
        // The lookup is by type: a field that is not a CNumberEdit gives null here and gets only
        // the plain length limit below.
        if (auto* number = Get<CNumberEdit>(l.id))
            number->SetLimit(l.maxLength);
        Get<QLineEdit>(l.id)->setMaxLength(l.maxLength);
    }
    auto* address = Get<QLineEdit>(IDC_CONNECTION_ADDRESS);
    // One number from 0 to 255 without leading zeros: 192 matches the third alternative, while 256
    // and 01 match none.
    static const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    // An unfinished address such as "10.0." may still stand in the field, and OnOK reads it as it
    // is.
    address->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(%1\\.){3}%1$").arg(octet)), address));

    const ConnectionFields fields = FieldsOf(m_entry);
    FieldEdit(ConnectionField::Name)->setText(fields.name);
    address->setText(fields.address);
    FieldEdit(ConnectionField::UserName)->setText(fields.userName);
    FieldEdit(ConnectionField::Password)->setText(fields.password);
    FieldEdit(ConnectionField::Port)->setText(fields.port);
    return true;
}

// Gives null for ConnectionField::None, so callers that pass on a check's focus must test the
// result.
QLineEdit* CConnectionDlg::FieldEdit(ConnectionField field) const {
    switch (field) {
    case ConnectionField::Name:
        return Get<QLineEdit>(IDC_CONNECTION_NAME);
    case ConnectionField::Address:
        return Get<QLineEdit>(IDC_CONNECTION_ADDRESS);
    case ConnectionField::UserName:
        return Get<QLineEdit>(IDC_CONNECTION_USER);
    case ConnectionField::Password:
        return Get<QLineEdit>(IDC_CONNECTION_PASSWORD);
    case ConnectionField::Port:
        return Get<QLineEdit>(IDC_CONNECTION_PORT);
    case ConnectionField::None:
        break;
    }
    return nullptr;
}

void CConnectionDlg::OnOK() {
    ConnectionFields fields;
    fields.name = FieldEdit(ConnectionField::Name)->text();
    fields.address = FieldEdit(ConnectionField::Address)->text();
    fields.userName = FieldEdit(ConnectionField::UserName)->text();
    fields.password = FieldEdit(ConnectionField::Password)->text();
    fields.port = FieldEdit(ConnectionField::Port)->text();
    const ConnectionCheck check = CheckConnectionFields(fields, m_recorders, m_ownSlot);
    if (!check.ok) {
        CMessageBox::Show(this, check.message, SharedState::AppTitle(), QMessageBox::Ok,
                          QMessageBox::Warning);
        if (QLineEdit* edit = FieldEdit(check.focus))
            edit->setFocus();
        return;
    }
    // Reached only after the check has passed, and done before accept() so that whoever reacts to
    // the closing finds the entry updated.
    ApplyConnectionFields(fields, m_entry);
    accept();
}
