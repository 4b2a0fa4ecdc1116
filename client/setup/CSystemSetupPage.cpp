/*
 * Shows a recorder's system settings and user accounts and writes the edits back into its setup
 * record. Refresh borrows the record and fills the controls; SaveToRecord copies the mail, disk
 * and network fields back, while the version, video and disk size boxes are display only. Account
 * commands work on the borrowed record at once, without waiting for SaveToRecord, then refill the
 * list. The record must therefore outlive its use here, until Clear or another Refresh replaces
 * it.
 */
#include "setup/CSystemSetupPage.h"

#include "ClientStrings.h"
#include "SetupTemplates.h"
#include "app/FixedText.h"
#include "app/SharedState.h"
#include "connection/RecorderEntry.h"
#include "controls/CMessageBox.h"
#include "controls/CNumberEdit.h"
#include "controls/CReportListCtrl.h"
#include "setup/CDialogUser.h"
#include "setup/CSetupRecord.h"
#include "setup/RecordText.h"
#include "setup/SetupAccessibility.h"
#include "setup/UserAccounts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace UA = UserAccounts;

namespace {

// The columns must stay in the order RefillUsers adds its texts, and the ID must stay first
// because SelectedUserId reads column 0.
constexpr const char* kUserHeadings = "User ID,50;Group,120;E-mail,130;Notification,50";

// Shows the record's byte as the list's choice; a value the list does not hold shows none.
void Select(QComboBox* list, std::uint8_t value) {
    // The network speed list has eight choices, so a byte of 7 shows the last one and a byte of 8
    // shows none; Take then leaves that 8 in place.
    if (list)
        list->setCurrentIndex(value < list->count() ? value : -1);
}
// The list's choice into the byte; with none shown the byte keeps the recorder's value.
void Take(const QComboBox* list, std::uint8_t& value) {
    if (list && list->currentIndex() >= 0)
        value = static_cast<std::uint8_t>(list->currentIndex());
}

} // namespace

CSystemSetupPage::CSystemSetupPage(SharedState& state, QWidget* parent)
    : CSkinDialog(kSystemSetupPageTemplate, parent), m_state(state) {
    // Makes the dialog an embedded child of its parent instead of a window of its own.
    setWindowFlags(Qt::Widget);
}

QWidget* CSystemSetupPage::CreateControl(const ControlTemplate& control, QWidget* parent) {
    // The port alone needs a numeric edit; the pattern admits digits and also an empty field.
    // Other controls come from the base class.
    if (control.id == IDC_SYSTEM_SMTP_PORT) {
        auto* edit = new CNumberEdit(parent);
        edit->SetLimit(kSmtpPortChars);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), edit));
        return edit;
    }
    return CSkinDialog::CreateControl(control, parent);
}

bool CSystemSetupPage::OnInitDialog() {
    // The same limit is passed to RecordText::Store in SaveToRecord, so typed text and stored text
    // agree on length.
    for (int id : {IDC_SYSTEM_SMTP_SERVER, IDC_SYSTEM_SMTP_USER, IDC_SYSTEM_SMTP_PASSWORD})
        if (auto* edit = Get<QLineEdit>(id))
            edit->setMaxLength(kSmtpTextChars);
    // The position of each choice is the byte stored in the record, here 0 for Off and 1 for On.
    // Reordering or inserting choices in these lists would change the meaning of saved values.
    const QStringList offOn{QStringLiteral("Off"), QStringLiteral("On")};
    if (auto* security = Get<QComboBox>(IDC_SYSTEM_SMTP_SECURITY))
        security->addItems(offOn);
    if (auto* overwrite = Get<QComboBox>(IDC_SYSTEM_DISK_OVERWRITE))
        overwrite->addItems(offOn);
    if (auto* speed = Get<QComboBox>(IDC_SYSTEM_NETWORK_SPEED))
        speed->addItems({QStringLiteral("56 KBps"), QStringLiteral("128 KBps"), QStringLiteral("256 KBps"),
                         QStringLiteral("512 KBps"), QStringLiteral("1024 KBps"), QStringLiteral("2048 KBps"),
                         QStringLiteral("4096 KBps"), QStringLiteral("8192 KBps")});
    if (CReportListCtrl* users = Users()) {
        users->SetHeadings(QString::fromLatin1(kUserHeadings));
        users->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(users, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
    }
    const std::pair<int, void (CSystemSetupPage::*)()> kCommands[] = {
        {IDC_SYSTEM_USER_ADD, &CSystemSetupPage::OnAdd},
        {IDC_SYSTEM_USER_MODIFY, &CSystemSetupPage::OnModify},
        {IDC_SYSTEM_USER_REMOVE, &CSystemSetupPage::OnRemove}};
    for (const auto& [id, command] : kCommands)
        if (auto* button = Get<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, command);
    NameComboLists(this);
    return true;
}

CReportListCtrl* CSystemSetupPage::Users() const {
    return Get<CReportListCtrl>(IDC_SYSTEM_USERS);
}

// Gives null when no slot is set (-1) or the slot is past the end. The entry is loaded anew on
// each call, not kept by the page, so callers must handle null each time.
const RecorderEntry* CSystemSetupPage::Recorder() const {
    if (m_recorderSlot < 0 || m_recorderSlot >= static_cast<int>(m_state.recorders.size()))
        return nullptr;
    return m_state.recorders[m_recorderSlot].load();
}

// Drops the borrowed pointer without deleting the record. The account commands then do nothing
// until the next Refresh.
void CSystemSetupPage::Clear() {
    m_record = nullptr;
    m_recorderSlot = -1;
}

void CSystemSetupPage::Refresh(CSetupRecord& record, int recorderSlot) {
    // Comes before any filling: the lists need their choices before Select can match a byte to
    // one.
    Create();
    m_record = &record;
    m_recorderSlot = recorderSlot;
    const auto show = [this](int id, const QString& text) {
        if (auto* edit = Get<QLineEdit>(id))
            edit->setText(text);
    };
    show(IDC_SYSTEM_SW_VERSION, QString::fromStdString(record.SoftwareVersion()));
    show(IDC_SYSTEM_HW_VERSION, QString::fromStdString(record.HardwareVersion()));
    // Values other than 0 and 1 leave the box empty.
    show(IDC_SYSTEM_VIDEO_TYPE, record.videoType == 0   ? QStringLiteral("NTSC")
                                : record.videoType == 1 ? QStringLiteral("PAL")
                                                        : QString());
    show(IDC_SYSTEM_DISK_SIZE, QString::asprintf("%d", record.diskSize));
    show(IDC_SYSTEM_DISK_COUNT, QString::asprintf("%d", static_cast<int>(record.diskCount)));
    const RecorderEntry* recorder = Recorder();
    // The address comes from the connection's entry, not from the setup record, and is blank
    // without an entry.
    show(IDC_SYSTEM_IP_ADDRESS, recorder ? Field(recorder->address) : QString());
    const std::uint8_t* mac = record.macAddress;
    // Two lower-case hex digits per byte, so 0 and 26 print as 00-1a.
    show(IDC_SYSTEM_MAC_ADDRESS, mac ? QString::asprintf("%.2x-%.2x-%.2x-%.2x-%.2x-%.2x", mac[0], mac[1],
                                                         mac[2], mac[3], mac[4], mac[5])
                                     : QString());
    show(IDC_SYSTEM_SMTP_SERVER, RecordText::Read(record.smtpServer, CSetupRecord::kSmtpServerBytes));
    show(IDC_SYSTEM_SMTP_USER, RecordText::Read(record.smtpUser, CSetupRecord::kSmtpUserBytes));
    show(IDC_SYSTEM_SMTP_PASSWORD, RecordText::Read(record.smtpPassword, CSetupRecord::kSmtpPasswordBytes));
    show(IDC_SYSTEM_SMTP_PORT, QString::asprintf("%d", record.smtpPort));
    // Read back from the edit rather than from the record, so that SaveToRecord compares with the
    // text the control really holds.
    if (auto* port = Get<QLineEdit>(IDC_SYSTEM_SMTP_PORT))
        m_shownPort = port->text();
    Select(Get<QComboBox>(IDC_SYSTEM_SMTP_SECURITY), record.smtpSecurity);
    Select(Get<QComboBox>(IDC_SYSTEM_DISK_OVERWRITE), record.diskOverwrite);
    Select(Get<QComboBox>(IDC_SYSTEM_NETWORK_SPEED), record.networkSpeed);
    m_selectedRow = 0;
    RefillUsers();
}

void CSystemSetupPage::SaveToRecord(CSetupRecord& record) {
    const auto text = [this](int id) {
        const auto* edit = Get<QLineEdit>(id);
        return edit ? edit->text() : QString();
    };
    RecordText::Store(record.smtpServer, CSetupRecord::kSmtpServerBytes, text(IDC_SYSTEM_SMTP_SERVER),
                      kSmtpTextChars);
    // An untouched port keeps the record's number without a trip through text and back; only
    // changed text is converted.
    if (const QString port = text(IDC_SYSTEM_SMTP_PORT); port != m_shownPort)
        record.smtpPort = CNumberEdit::DecimalValue(port);
    RecordText::Store(record.smtpUser, CSetupRecord::kSmtpUserBytes, text(IDC_SYSTEM_SMTP_USER),
                      kSmtpTextChars);
    RecordText::Store(record.smtpPassword, CSetupRecord::kSmtpPasswordBytes, text(IDC_SYSTEM_SMTP_PASSWORD),
                      kSmtpTextChars);
    Take(Get<QComboBox>(IDC_SYSTEM_SMTP_SECURITY), record.smtpSecurity);
    Take(Get<QComboBox>(IDC_SYSTEM_DISK_OVERWRITE), record.diskOverwrite);
    Take(Get<QComboBox>(IDC_SYSTEM_NETWORK_SPEED), record.networkSpeed);
    // The text just saved becomes the new baseline, so a later save converts the port only if it
    // was edited again.
    m_shownPort = text(IDC_SYSTEM_SMTP_PORT);
}

// Rebuilds the list from the record and restores the selection from m_selectedRow, which callers
// set beforehand. A row outside the list selects nothing. Add is disabled when the number of
// listed accounts equals the limit.
void CSystemSetupPage::RefillUsers() {
    CReportListCtrl* users = Users();
    if (!users || !m_record)
        return;
    users->DeleteAllItems();
    int count = 0;
    for (const UA::Row& row : UA::Rows(*m_record)) {
        users->AddItem({QString::fromStdString(row.id), QString::fromStdString(row.group),
                        QString::fromStdString(row.mail), QString::fromStdString(row.notification)});
        ++count;
    }
    users->clearSelection();
    if (QTreeWidgetItem* item = users->topLevelItem(m_selectedRow)) {
        users->setCurrentItem(item);
        item->setSelected(true);
    }
    if (auto* add = Get<QAbstractButton>(IDC_SYSTEM_USER_ADD))
        add->setEnabled(count != UA::kAddLimit);
}

// Gives -1 when there is no list or no selection.
int CSystemSetupPage::SelectedListRow() const {
    const CReportListCtrl* users = Users();
    if (!users)
        return -1;
    const QList<QTreeWidgetItem*> selected = users->selectedItems();
    return selected.isEmpty() ? -1 : users->indexOfTopLevelItem(selected.front());
}

void CSystemSetupPage::OnAdd() {
    if (!m_record)
        return;
    const int slot = UA::FirstFree(*m_record);
    if (slot < 0)
        return;
    CDialogUser dialog(*m_record, this);
    // The flag tells the dialog whether it edits an existing account: false here, true in
    // OnModify.
    dialog.Prepare(m_record->User(slot), false);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The entries before the first free one are all used, so its slot is also its row.
    m_selectedRow = slot;
    RefillUsers();
}

// Sets row to -1 without a record, list or selection. Callers test row first, and a row of 0 or
// more also means that m_record and the list can be used.
std::string CSystemSetupPage::SelectedUserId(int& row) const {
    row = m_record ? SelectedListRow() : -1;
    return row < 0 ? std::string() : Users()->ItemText(row, 0).toStdString();
}

void CSystemSetupPage::OnModify() {
    int row = -1;
    const std::string id = SelectedUserId(row);
    if (row < 0)
        return;
    // A list row is not a slot number, since free entries are not listed: with slots 0, 1 and 3 in
    // use, row 2 is slot 3. The ID leads back to the slot.
    const int slot = UA::Find(*m_record, id);
    if (slot < 0)
        return;
    std::uint8_t* entry = m_record->User(slot);
    CDialogUser dialog(*m_record, this);
    dialog.Prepare(entry, true);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    m_selectedRow = row;
    RefillUsers();
    // Tests the ID read before the dialog opened, while entry points into the record and so gives
    // the password as it stands after the dialog.
    if (id == UA::kAdminId) {
        // The connection logs in with the password it has; once the recorder holds another one
        // for ADMIN, the save ends the connection (and the new password is kept for the next).
        const RecorderEntry* recorder = Recorder();
        const std::string connectedWith = recorder ? Field(recorder->password).toStdString() : std::string();
        // Comparing instead of just setting 1 lets the flag fall back to 0 when the connected
        // password is entered again.
        m_record->adminPasswordChanged = UA::Password(entry) != connectedWith ? 1 : 0;
    }
}

void CSystemSetupPage::OnRemove() {
    int row = -1;
    const std::string id = SelectedUserId(row);
    if (row < 0)
        return;
    // Refused before the confirmation question, so the ADMIN account is never offered for
    // deletion.
    if (id == UA::kAdminId) {
        CMessageBox::Show(this, QStringLiteral("Can not delete this user"), SharedState::AppTitle(),
                          QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const int slot = UA::Find(*m_record, id);
    if (slot < 0)
        return;
    if (CMessageBox::Show(this, ClientStrings::Load(IDS_CONFIRM_DELETE_ACCOUNT),
                          QStringLiteral("Confirm Delete"), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Question) != QMessageBox::Yes)
        return;
    std::uint8_t* entry = m_record->User(slot);
    // The empty text fills the ID field with NULs and the group byte marks the entry free. Other
    // entries stay in their slots; nothing is moved up.
    WriteBoundedText(UA::IdField(entry), UA::kIdBytes, {});
    entry[UA::kGroupAt] = UA::kFreeGroup;
    // Selects the row above: removing row 3 selects row 2, and removing row 0 gives -1, which
    // leaves nothing selected.
    m_selectedRow = row - 1;
    RefillUsers();
}
