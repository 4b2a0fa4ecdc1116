/*
 * Shows the alarm part of a setup record and writes the operator's changes back. Two tables drive
 * it: Combos pairs each combo box with a getter and setter, and kCheckLists does the same for the
 * lists with one item per input or camera. OnInitDialog, Refresh and SaveToRecord all walk these
 * tables, so a new control of either sort needs a table entry, not code in each method. Refresh
 * has to run before SaveToRecord, which otherwise does nothing. Saving leaves a field alone when
 * its control has no selection or still shows what the field holds.
 */
#include "setup/CAlarmSetupPage.h"

#include "SetupTemplates.h"
#include "controls/CCheckComboBox.h"
#include "controls/CNumberEdit.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupEncodings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QtEndian>
#include <vector>

namespace SE = SetupEncodings;

namespace {

constexpr int kInputRows = 4; // only the first four alarm inputs have operation and type boxes

// The relay settings entry and the buzzer entry.
constexpr int kRelayDuration = 0, kRelayType = 4, kRelayMode = 5, kRelayOperation = 6;
// These are byte offsets within an entry. The duration is a 32-bit number in bytes 0 to 3, so the
// one-byte settings start at 4.
constexpr int kBuzzerDuration = 0, kBuzzerOn = 4;

// The record keeps these numbers as little-endian bytes. Reading them through Qt gives the same
// result on any host and needs no alignment.
std::int32_t Get32(const std::uint8_t* p) {
    return qFromLittleEndian<qint32>(p);
}
void Put32(std::uint8_t* p, std::int32_t value) {
    qToLittleEndian<qint32>(value, p);
}
// Keeps the low eight bits, so 256 would become 0. The setters here pass list positions or 0 and
// 1, which must stay below 256.
std::uint8_t Byte(std::int32_t value) {
    return static_cast<std::uint8_t>(value);
}

// A combo box and its field; `slot` is the alarm input of the input rows.
struct ComboField {
    int id;
    // A function, called when OnInitDialog fills the box.
    QStringList (*items)();
    // Plain function pointers, so the lambdas in the table cannot capture anything. The row's
    // input number reaches them through `slot` instead.
    std::int32_t (*get)(CSetupRecord&, int slot);
    void (*set)(CSetupRecord&, int slot, std::int32_t value);
    // Stays 0 for the boxes that belong to no input row; their getters and setters ignore it.
    int slot = 0;
    // The field holds a time, not a list position, so Refresh and SaveToRecord convert it with
    // DurationIndex and DurationSeconds.
    bool duration = false;
};

// Built once, on the first call, and shared by every page after that. The entries hold no page or
// record, so callers pass the record each time.
const std::vector<ComboField>& Combos() {
    static const std::vector<ComboField> combos = [] {
        std::vector<ComboField> c;
        // The control ids of the rows must be consecutive: i = 2 ties IDC_ALARM_OPERATION_FIRST +
        // 2 and IDC_ALARM_TYPE_FIRST + 2 to alarmInputs[2].
        for (int i = 0; i < kInputRows; ++i) {
            c.push_back({IDC_ALARM_OPERATION_FIRST + i, SE::OffOn,
                         [](CSetupRecord& r, int s) -> std::int32_t { return r.alarmInputs[s].operation; },
                         [](CSetupRecord& r, int s, std::int32_t v) { r.alarmInputs[s].operation = Byte(v); },
                         i});
            c.push_back({IDC_ALARM_TYPE_FIRST + i, SE::ContactTypes,
                         [](CSetupRecord& r, int s) -> std::int32_t { return r.alarmInputs[s].type; },
                         [](CSetupRecord& r, int s, std::int32_t v) { r.alarmInputs[s].type = Byte(v); }, i});
        }
        c.push_back({IDC_HDD_SMART_ALARM, SE::OffOn, [](CSetupRecord& r, int) { return Get32(r.smartAlarm); },
                     [](CSetupRecord& r, int, std::int32_t v) { Put32(r.smartAlarm, v); }});
        // The alarm output boxes below work on the first relay's entry, RelaySettings(0), through
        // the byte offsets defined above.
        c.push_back(
            {IDC_ALARM_OUT_OPERATION, SE::OffOn,
             [](CSetupRecord& r, int) -> std::int32_t { return r.RelaySettings(0)[kRelayOperation]; },
             [](CSetupRecord& r, int, std::int32_t v) { r.RelaySettings(0)[kRelayOperation] = Byte(v); }});
        // Stored without narrowing, unlike the buzzer and mail counterparts, which go through
        // Byte.
        c.push_back({IDC_ALARM_OUT_DISK, SE::OffOn, [](CSetupRecord& r, int) { return r.alarmOutOnDisk; },
                     [](CSetupRecord& r, int, std::int32_t v) { r.alarmOutOnDisk = v; }});
        c.push_back({IDC_ALARM_OUT_TYPE, SE::ContactTypes,
                     [](CSetupRecord& r, int) -> std::int32_t { return r.RelaySettings(0)[kRelayType]; },
                     [](CSetupRecord& r, int, std::int32_t v) { r.RelaySettings(0)[kRelayType] = Byte(v); }});
        c.push_back({IDC_ALARM_OUT_MODE, SE::RelayModes,
                     [](CSetupRecord& r, int) -> std::int32_t { return r.RelaySettings(0)[kRelayMode]; },
                     [](CSetupRecord& r, int, std::int32_t v) { r.RelaySettings(0)[kRelayMode] = Byte(v); }});
        // The 0 is the unused slot; it is spelled out because the duration flag comes after it.
        c.push_back(
            {IDC_ALARM_OUT_DURATION, SE::Durations,
             [](CSetupRecord& r, int) { return Get32(r.RelaySettings(0) + kRelayDuration); },
             [](CSetupRecord& r, int, std::int32_t v) { Put32(r.RelaySettings(0) + kRelayDuration, v); }, 0,
             true});
        c.push_back({IDC_BUZZER_ON, SE::OffOn,
                     [](CSetupRecord& r, int) -> std::int32_t { return r.BuzzerSettings()[kBuzzerOn]; },
                     [](CSetupRecord& r, int, std::int32_t v) { r.BuzzerSettings()[kBuzzerOn] = Byte(v); }});
        c.push_back({IDC_BUZZER_DISK, SE::OffOn,
                     [](CSetupRecord& r, int) -> std::int32_t { return r.buzzerOnDisk; },
                     [](CSetupRecord& r, int, std::int32_t v) { r.buzzerOnDisk = Byte(v); }});
        c.push_back(
            {IDC_BUZZER_DURATION, SE::Durations,
             [](CSetupRecord& r, int) { return Get32(r.BuzzerSettings() + kBuzzerDuration); },
             [](CSetupRecord& r, int, std::int32_t v) { Put32(r.BuzzerSettings() + kBuzzerDuration, v); }, 0,
             true});
        c.push_back({IDC_BUZZER_REMOTE, SE::OffOn,
                     [](CSetupRecord& r, int) -> std::int32_t { return *r.BuzzerOnRemote(); },
                     [](CSetupRecord& r, int, std::int32_t v) { *r.BuzzerOnRemote() = Byte(v); }});
        c.push_back({IDC_BUZZER_KEYPAD, SE::OffOn,
                     [](CSetupRecord& r, int) -> std::int32_t { return *r.BuzzerOnKeypad(); },
                     [](CSetupRecord& r, int, std::int32_t v) { *r.BuzzerOnKeypad() = Byte(v); }});
        c.push_back({IDC_MAIL_NOTIFY, SE::OffOn,
                     [](CSetupRecord& r, int) -> std::int32_t { return r.mailNotify; },
                     [](CSetupRecord& r, int, std::int32_t v) { r.mailNotify = Byte(v); }});
        c.push_back({IDC_MAIL_DISK, SE::OffOn,
                     [](CSetupRecord& r, int) -> std::int32_t { return r.mailOnDisk; },
                     [](CSetupRecord& r, int, std::int32_t v) { r.mailOnDisk = Byte(v); }});
        return c;
    }();
    return combos;
}

// A check list and its field per input or camera, in the order of their "All" boxes.
struct CheckField {
    int id;
    std::int32_t (*get)(const CSetupRecord&, int item);
    // SaveToRecord calls this only when the check mark disagrees with the field, and passes 0 or
    // 1.
    void (*set)(CSetupRecord&, int item, std::int32_t value);
};

// The position in this table matters: entry k belongs to the "All" box with id IDC_CHECK_ALL_FIRST
// + k. IDC_BUZZER_ALARM is the fourth entry, so its box is IDC_CHECK_ALL_FIRST + 3. Inserting or
// reordering entries without renumbering those ids would bind lists to the wrong boxes.
const CheckField kCheckLists[] = {
    {IDC_ALARM_OUT_ALARM, [](const CSetupRecord& r, int i) { return r.alarmInputs[i].relayOnAlarm; },
     [](CSetupRecord& r, int i, std::int32_t v) { r.alarmInputs[i].relayOnAlarm = v; }},
    {IDC_ALARM_OUT_VLOSS, [](const CSetupRecord& r, int c) { return r.cameras[c].relayOnVideoLoss; },
     [](CSetupRecord& r, int c, std::int32_t v) { r.cameras[c].relayOnVideoLoss = v; }},
    {IDC_ALARM_OUT_MOTION, [](const CSetupRecord& r, int c) { return r.cameras[c].relayOnMotion; },
     [](CSetupRecord& r, int c, std::int32_t v) { r.cameras[c].relayOnMotion = v; }},
    {IDC_BUZZER_ALARM,
     [](const CSetupRecord& r, int i) -> std::int32_t { return r.alarmInputs[i].buzzerOnAlarm; },
     [](CSetupRecord& r, int i, std::int32_t v) { r.alarmInputs[i].buzzerOnAlarm = Byte(v); }},
    {IDC_BUZZER_VLOSS,
     [](const CSetupRecord& r, int c) -> std::int32_t { return r.cameras[c].buzzerOnVideoLoss; },
     [](CSetupRecord& r, int c, std::int32_t v) { r.cameras[c].buzzerOnVideoLoss = Byte(v); }},
    {IDC_BUZZER_MOTION,
     [](const CSetupRecord& r, int c) -> std::int32_t { return r.cameras[c].buzzerOnMotion; },
     [](CSetupRecord& r, int c, std::int32_t v) { r.cameras[c].buzzerOnMotion = Byte(v); }},
    {IDC_MAIL_ALARM,
     [](const CSetupRecord& r, int i) -> std::int32_t { return r.alarmInputs[i].mailOnAlarm; },
     [](CSetupRecord& r, int i, std::int32_t v) { r.alarmInputs[i].mailOnAlarm = Byte(v); }},
    {IDC_MAIL_VLOSS,
     [](const CSetupRecord& r, int c) -> std::int32_t { return r.cameras[c].mailOnVideoLoss; },
     [](CSetupRecord& r, int c, std::int32_t v) { r.cameras[c].mailOnVideoLoss = Byte(v); }},
    {IDC_MAIL_MOTION, [](const CSetupRecord& r, int c) -> std::int32_t { return r.cameras[c].mailOnMotion; },
     [](CSetupRecord& r, int c, std::int32_t v) { r.cameras[c].mailOnMotion = Byte(v); }},
};

bool IsCheckList(int id) {
    for (const CheckField& f : kCheckLists)
        if (f.id == id)
            return true;
    return false;
}

} // namespace

CAlarmSetupPage::CAlarmSetupPage(QWidget* parent) : CSkinDialog(kAlarmSetupPageTemplate, parent) {
    // A dialog is a separate window by default. These flags make it an ordinary child that sits
    // inside its parent.
    setWindowFlags(Qt::Widget);
}

// The template describes check lists as ordinary combo boxes, so they are told apart by id and
// created as CCheckComboBox. CheckList depends on this, because it asks for that type.
QWidget* CAlarmSetupPage::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.kind == ControlKind::ComboBox && IsCheckList(control.id))
        return new CCheckComboBox(parent);
    return CSkinDialog::CreateControl(control, parent);
}

bool CAlarmSetupPage::OnInitDialog() {
    // These lists are fixed, so they are filled once here. The check lists get their items in
    // Refresh, since their number depends on the record's channel count.
    for (const ComboField& f : Combos())
        if (auto* box = Get<QComboBox>(f.id))
            box->addItems(f.items());
    for (const CheckField& f : kCheckLists)
        if (CCheckComboBox* list = CheckList(f.id))
            list->BindAllBox(AllBox(f.id));
    if (auto* polling = Get<QLineEdit>(IDC_HDD_POLLING)) {
        // The validator restricts typing only. setText does not go through it, so Refresh can
        // still show a negative number.
        polling->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), polling));
        // Room for any 32-bit value the recorder may keep, sign included, so that it shows whole
        // (a cut text would be written back as another number); a larger typed one reads as the
        // largest.
        polling->setMaxLength(11);
    }
    NameComboLists(this);
    return true;
}

CCheckComboBox* CAlarmSetupPage::CheckList(int id) const {
    return Get<CCheckComboBox>(id);
}

// Finds the list's position in kCheckLists and adds it to the first box's id. Gives null for an id
// that is not a check list.
QAbstractButton* CAlarmSetupPage::AllBox(int listId) const {
    for (std::size_t k = 0; k < std::size(kCheckLists); ++k)
        if (kCheckLists[k].id == listId)
            return Get<QAbstractButton>(IDC_CHECK_ALL_FIRST + static_cast<int>(k));
    return nullptr;
}

// Takes a record it could change only because the getters in Combos need a non-const one; nothing
// is written here.
void CAlarmSetupPage::Refresh(CSetupRecord& record) {
    Create();
    for (const ComboField& f : Combos()) {
        auto* box = Get<QComboBox>(f.id);
        if (!box)
            continue;
        // A value outside the list selects nothing. For example, a stored 7 in a box with two
        // items gives -1, which SaveToRecord takes as "keep the 7".
        const std::int32_t value = f.get(record, f.slot);
        if (f.duration)
            box->setCurrentIndex(SE::DurationIndex(value));
        else
            box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
    }
    // Items are labelled from 1 but indexed from 0, so item 0 reads "1". Inputs and cameras share
    // these labels, and both are counted by the channel number.
    QStringList numbers;
    for (int c = 0; c < record.channels; ++c)
        numbers << QString::number(c + 1);
    for (const CheckField& f : kCheckLists)
        if (CCheckComboBox* list = CheckList(f.id)) {
            // The items have to be in place before they can be checked. Any nonzero field shows as
            // checked.
            list->SetItems(numbers);
            for (int c = 0; c < record.channels; ++c)
                list->SetChecked(c, f.get(record, c) != 0);
        }
    if (auto* polling = Get<QLineEdit>(IDC_HDD_POLLING))
        polling->setText(QString::number(record.hddPollHours));
    // The record may have no temperature field, in which case the pointer is null and the box is
    // left as it is.
    if (auto* temperature = Get<QLineEdit>(IDC_HDD_TEMPERATURE); temperature && record.temperature)
        temperature->setText(QString::number(Get32(record.temperature)));
    // Set once the controls show a record. From here on SaveToRecord may write.
    m_refreshed = true;
    NameComboLists(this);
}

void CAlarmSetupPage::SaveToRecord(CSetupRecord& record) {
    // Before the first Refresh the combo boxes already stand on their first item, because Qt
    // selects it when an empty box is filled. Saving then would overwrite the record with those
    // first items.
    if (!m_refreshed)
        return;
    for (const ComboField& f : Combos()) {
        auto* box = Get<QComboBox>(f.id);
        // No selection: the list holds no item for what the recorder keeps, which stays.
        if (!box || box->currentIndex() < 0)
            continue;
        const int index = box->currentIndex();
        // For ordinary boxes the list position is itself the stored value, so the order of the
        // item texts must match the recorder's numbering.
        f.set(record, f.slot, f.duration ? SE::DurationSeconds(index, f.get(record, f.slot)) : index);
    }
    for (const CheckField& f : kCheckLists) {
        CCheckComboBox* list = CheckList(f.id);
        if (!list)
            continue;
        // The list has as many items as the last Refresh gave it, which need not match this
        // record. With 16 channels and 8 items, only the first 8 are written.
        const int items = std::min(record.channels, list->count());
        for (int c = 0; c < items; ++c) {
            const bool on = list->IsChecked(c);
            // Compares on and off, not the numbers. A field holding 5 that is still checked stays
            // 5; unchecking it writes 0, and checking a field that holds 0 writes 1.
            if (on != (f.get(record, c) != 0))
                f.set(record, c, on ? 1 : 0);
        }
    }
    // An edit box writes its number only when its text is no longer the one the field shows.
    if (auto* polling = Get<QLineEdit>(IDC_HDD_POLLING);
        polling && polling->text() != QString::number(record.hddPollHours))
        record.hddPollHours = CNumberEdit::DecimalValue(polling->text());
    // The null test has to come before Get32 reads through the pointer.
    if (auto* temperature = Get<QLineEdit>(IDC_HDD_TEMPERATURE);
        temperature && record.temperature &&
        temperature->text() != QString::number(Get32(record.temperature)))
        Put32(record.temperature, CNumberEdit::DecimalValue(temperature->text()));
}
