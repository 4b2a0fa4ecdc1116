/*
 * Edits one user account entry directly in the bytes of a setup record. Prepare must run first: it
 * stores the pointer to the entry and decides which group choices are offered. OnInitDialog then
 * fills the controls from the entry, and OnOK checks the typed values against the record before it
 * writes them back field by field. The group list is read and written by position, so filling and
 * storing both depend on the same AdminList() value.
 */
#include "setup/CDialogUser.h"

#include "SetupTemplates.h"
#include "app/SharedState.h"
#include "controls/CMessageBox.h"
#include "controls/CNumberEdit.h"
#include "setup/RecordText.h"
#include "setup/SetupAccessibility.h"
#include "setup/UserAccounts.h"

#include <QComboBox>
#include <QLineEdit>

namespace UA = UserAccounts;

CDialogUser::CDialogUser(CSetupRecord& record, QWidget* parent)
    : CSkinDialog(kUserDialogTemplate, parent), m_record(record) {
    // The template has no caption; screen readers still need to know what the window is.
    setAccessibleName(QStringLiteral("User Account"));
}

void CDialogUser::Prepare(std::uint8_t* entry, bool editExisting) {
    // The pointer is kept, not the bytes, so the entry has to outlive the dialog.
    m_entry = entry;
    m_editExisting = editExisting ? 1 : 0;
    // Taken once from the group the entry has now; a null entry gets the list without the
    // administrator's group.
    m_adminList = entry && UA::Group(entry) == UA::kAdministratorGroup ? 1 : 0;
}

QWidget* CDialogUser::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.id == IDC_USER_PASSWORD || control.id == IDC_USER_CONFIRM) {
        auto* edit = new CNumberEdit(parent);
        edit->SetPasswordDigits(true);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    return CSkinDialog::CreateControl(control, parent);
}

QLineEdit* CDialogUser::UserId() const {
    return Get<QLineEdit>(IDC_USER_ID);
}
QComboBox* CDialogUser::GroupList() const {
    return Get<QComboBox>(IDC_USER_GROUP);
}
QLineEdit* CDialogUser::Email() const {
    return Get<QLineEdit>(IDC_USER_EMAIL);
}
QComboBox* CDialogUser::NotificationList() const {
    return Get<QComboBox>(IDC_USER_NOTIFICATION);
}
CNumberEdit* CDialogUser::PasswordBox() const {
    return Get<CNumberEdit>(IDC_USER_PASSWORD);
}
CNumberEdit* CDialogUser::ConfirmBox() const {
    return Get<CNumberEdit>(IDC_USER_CONFIRM);
}

bool CDialogUser::OnInitDialog() {
    // The limits are in place before text from the entry is set, so a longer stored value is cut
    // when shown.
    UserId()->setMaxLength(UA::kIdChars);
    Email()->setMaxLength(UA::kMailChars);
    PasswordBox()->SetLimit(UA::kPasswordChars);
    ConfirmBox()->SetLimit(UA::kPasswordChars);
    for (const std::string& group : UA::GroupChoices(AdminList()))
        GroupList()->addItem(QString::fromStdString(group));
    NotificationList()->addItems({QStringLiteral("Off"), QStringLiteral("On")});
    NameComboLists(this);
    // With no entry the lists are filled but nothing is selected from a record, and OnOK just
    // closes.
    if (!m_entry)
        return true;
    // An empty stored ID marks a free entry. This decides how the form looks; whether OnOK writes
    // the ID depends on m_editExisting instead.
    if (UA::Id(m_entry).empty()) {
        UserId()->clear();
        UserId()->setEnabled(true);
        Email()->clear();
        PasswordBox()->clear();
        ConfirmBox()->clear();
        GroupList()->setCurrentIndex(0);
        NotificationList()->setCurrentIndex(0);
        return true;
    }
    const QString id = QString::fromStdString(UA::Id(m_entry));
    UserId()->setText(id);
    UserId()->setEnabled(false);
    GroupList()->setCurrentIndex(UA::GroupIndex(UA::Group(m_entry), AdminList()));
    // The built-in administrator account cannot be moved to another group.
    if (id == QLatin1String(UA::kAdminId.data(), UA::kAdminId.size()))
        GroupList()->setEnabled(false);
    Email()->setText(QString::fromStdString(UA::Mail(m_entry)));
    const std::uint8_t notification = UA::Notification(m_entry);
    // The byte is used as list position: 0 shows "Off" and 1 "On". A value such as 5 selects
    // nothing, which OnOK recognises by the index -1.
    NotificationList()->setCurrentIndex(notification < NotificationList()->count() ? notification : -1);
    const QString password = QString::fromStdString(UA::Password(m_entry));
    PasswordBox()->setText(password);
    // Both boxes get the stored password, so an untouched pair still matches when OK compares
    // them.
    ConfirmBox()->setText(password);
    return true;
}

void CDialogUser::OnOK() {
    if (!m_entry) {
        accept();
        return;
    }
    const QByteArray id = UserId()->text().toUtf8();
    const QByteArray password = PasswordBox()->text().toUtf8();
    const QByteArray confirm = ConfirmBox()->text().toUtf8();
    // Runs before the first write, so a refused entry keeps its old bytes as a whole. The second
    // argument is true for a new account.
    const UA::Check check = UA::CheckEntry(m_record, m_editExisting == 0, id.toStdString(),
                                           password.toStdString(), confirm.toStdString());
    if (!check.ok) {
        CMessageBox::Show(this, QString::fromStdString(check.message), SharedState::AppTitle(),
                          QMessageBox::Ok, QMessageBox::Warning);
        // The cast gives both branches a common type. Any field other than the ID or the password
        // leads to the confirmation box.
        QWidget* focus = check.focus == UA::Field::Id         ? static_cast<QWidget*>(UserId())
                         : check.focus == UA::Field::Password ? PasswordBox()
                                                              : ConfirmBox();
        focus->setFocus();
        return;
    }
    // An existing account keeps its user ID as the recorder has it.
    if (m_editExisting == 0)
        RecordText::Store(UA::IdField(m_entry), UA::kIdBytes, QString::fromStdString(check.trimmedId),
                          UA::kIdChars);
    // The position has a meaning only together with the list form it was chosen from, hence
    // AdminList() again.
    m_entry[UA::kGroupAt] = UA::GroupByte(GroupList()->currentIndex(), AdminList());
    RecordText::Store(UA::MailField(m_entry), UA::kMailBytes, Email()->text(), UA::kMailChars);
    // A list showing no choice (a value the recorder had of its own) keeps the entry's value.
    if (const int notification = NotificationList()->currentIndex(); notification >= 0)
        m_entry[UA::kNotifyAt] = static_cast<std::uint8_t>(notification);
    RecordText::Store(UA::PasswordField(m_entry), UA::kPasswordBytes, PasswordBox()->text(),
                      UA::kPasswordChars);
    accept();
}
