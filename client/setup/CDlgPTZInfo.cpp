/*
 * Shows one camera's PTZ settings and edits six bytes of its PTZ line in place. OnInitDialog turns
 * each byte into a list position and OnOK turns the positions back, both through kLists, whose
 * order is therefore the byte order. A byte that fits no list position is shown as no choice and
 * survives OK unchanged.
 */
#include "setup/CDlgPTZInfo.h"

#include "SetupTemplates.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupAccessibility.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// The lists by the byte of the PTZ line each one stores (bytes 4 to 9).
constexpr int kLists[] = {IDC_PTZ_PT_SPEED,   IDC_PTZ_ZOOM_SPEED, IDC_PTZ_FOCUS_SPEED,
                          IDC_PTZ_IRIS_SPEED, IDC_PTZ_AUTO_FOCUS, IDC_PTZ_AUTO_IRIS};
// List i belongs to byte kFirstByte + i, so the last of the six is byte 9.
constexpr int kFirstByte = 4;
} // namespace

CDlgPTZInfo::CDlgPTZInfo(CSetupRecord& record, int camera, QWidget* parent)
    : CSkinDialog(kPtzInfoTemplate, parent), m_record(record), m_camera(camera) {}

bool CDlgPTZInfo::OnInitDialog() {
    if (auto* camera = Get<QLineEdit>(IDC_PTZ_CAMERA))
        camera->setText(QString::asprintf("%d", m_camera + 1));
    QString driver;
    for (int i = 0; i < CSetupRecord::kPtzProtocols; ++i) {
        const CSetupRecord::PtzProtocolEntry entry = m_record.PtzProtocol(i);
        // The camera stores a protocol id, not a table position, so the table is searched. Without
        // a match the driver box stays empty.
        if (entry.id == m_record.cameras[m_camera].ptzProtocol) {
            driver = QString::fromLatin1(entry.name.c_str());
            break;
        }
    }
    if (auto* edit = Get<QLineEdit>(IDC_PTZ_DRIVER))
        edit->setText(driver);
    const std::uint8_t* line = m_record.PtzLine(m_camera);
    for (int i = 0; i < 6; ++i) {
        auto* list = Get<QComboBox>(kLists[i]);
        if (!list)
            continue;
        // The byte is the position, not the number shown: a stored 0 appears as "1" and a stored 9
        // as "10".
        if (i < 4)
            for (int s = 1; s <= 10; ++s)
                list->addItem(QString::number(s));
        else
            list->addItems({QStringLiteral("Off"), QStringLiteral("On")});
        const int stored = line[kFirstByte + i];
        list->setCurrentIndex(stored < list->count() ? stored : -1);
    }
    NameComboLists(this);
    return true;
}

void CDlgPTZInfo::OnOK() {
    std::uint8_t* line = m_record.PtzLine(m_camera);
    for (int i = 0; i < 6; ++i)
        if (auto* list = Get<QComboBox>(kLists[i]); list && list->currentIndex() >= 0)
            line[kFirstByte + i] = static_cast<std::uint8_t>(list->currentIndex());
    accept();
}
