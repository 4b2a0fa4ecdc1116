#include "connection/CConnectionDlg.h"

#include "ClientTemplates.h"
#include "app/SharedState.h"
#include "controls/CMessageBox.h"

#include <QLineEdit>
#include <QPushButton>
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

CConnectionDlg::CConnectionDlg(RecorderEntry& entry, const RecorderSlots& recorders, int ownSlot,
                               QWidget* parent)
    : QDialog(parent), m_entry(entry), m_entries(recorders), m_ownSlot(ownSlot) {
    setWindowTitle(QString::fromUtf8(kConnectionDialogTemplate.caption));
    setFixedSize(TemplateBuilder::DialogSize(kConnectionDialogTemplate));
    m_controls = TemplateBuilder().Build(kConnectionDialogTemplate, this);

    for (const Limit& l : kLimits)
        m_controls.Get<QLineEdit>(l.id)->setMaxLength(l.maxLength);
    auto* address = m_controls.Get<QLineEdit>(IDC_CONNECTION_ADDRESS);
    static const QRegularExpression octet(QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])"));
    address->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(%1\\.){3}%1$").arg(octet.pattern())), address));
    auto* port = m_controls.Get<QLineEdit>(IDC_CONNECTION_PORT);
    port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), port));
    auto* password = m_controls.Get<QLineEdit>(IDC_CONNECTION_PASSWORD);
    password->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[1-4]*$")), password));

    const ConnectionFields fields = FieldsOf(entry);
    m_controls.Get<QLineEdit>(IDC_CONNECTION_NAME)->setText(fields.name);
    address->setText(fields.address);
    m_controls.Get<QLineEdit>(IDC_CONNECTION_USER)->setText(fields.userName);
    password->setText(fields.password);
    port->setText(fields.port);

    connect(m_controls.Get<QPushButton>(IDOK), &QPushButton::clicked, this, &CConnectionDlg::accept);
    connect(m_controls.Get<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &CConnectionDlg::reject);
}

QLineEdit* CConnectionDlg::FieldEdit(ConnectionField field) const {
    switch (field) {
    case ConnectionField::Name:
        return m_controls.Get<QLineEdit>(IDC_CONNECTION_NAME);
    case ConnectionField::Address:
        return m_controls.Get<QLineEdit>(IDC_CONNECTION_ADDRESS);
    case ConnectionField::UserName:
        return m_controls.Get<QLineEdit>(IDC_CONNECTION_USER);
    case ConnectionField::Password:
        return m_controls.Get<QLineEdit>(IDC_CONNECTION_PASSWORD);
    case ConnectionField::Port:
        return m_controls.Get<QLineEdit>(IDC_CONNECTION_PORT);
    case ConnectionField::None:
        break;
    }
    return nullptr;
}

void CConnectionDlg::accept() {
    ConnectionFields fields;
    fields.name = FieldEdit(ConnectionField::Name)->text();
    fields.address = FieldEdit(ConnectionField::Address)->text();
    fields.userName = FieldEdit(ConnectionField::UserName)->text();
    fields.password = FieldEdit(ConnectionField::Password)->text();
    fields.port = FieldEdit(ConnectionField::Port)->text();
    const ConnectionCheck check = CheckConnectionFields(fields, m_entries, m_ownSlot);
    if (!check.ok) {
        CMessageBox::Show(this, check.message, SharedState::AppTitle(), QMessageBox::Ok,
                          QMessageBox::Warning);
        if (QLineEdit* edit = FieldEdit(check.focus))
            edit->setFocus();
        return;
    }
    ApplyConnectionFields(fields, m_entry);
    QDialog::accept();
}
