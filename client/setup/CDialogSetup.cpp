/*
 * Builds the remote setup container and passes one setup record through its pages. Refresh creates
 * the window if needed and hands the record to the five pages; SaveToRecord later collects their
 * controls into the record the caller gives. CreateControl must have met the tab control before
 * OnInitDialog builds the pages as its children. The wish for live pictures is kept in
 * m_previewWanted and combined with the current tab in UpdatePreview.
 */
#include "setup/CDialogSetup.h"

#include "SetupTemplates.h"
#include "setup/CAlarmSetupPage.h"
#include "setup/CAudioSetupPage.h"
#include "setup/CCameraSetupPage.h"
#include "setup/CDialogRecordSettings.h"
#include "setup/CSettingsTabCtrl.h"
#include "setup/CSystemSetupPage.h"
#include "setup/SetupAccessibility.h"

CDialogSetup::CDialogSetup(SharedState& state, QWidget* parent)
    : CSkinDialog(kSetupContainerTemplate, parent), m_state(state) {
    setWindowFlags(Qt::Widget);
}

QWidget* CDialogSetup::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.id == IDC_SETUP_TABS) {
        m_tabs = new CSettingsTabCtrl(parent);
        return m_tabs;
    }
    return CSkinDialog::CreateControl(control, parent);
}

bool CDialogSetup::OnInitDialog() {
    // Without the tab control from the template the pages have no parent, so the dialog reports
    // failure.
    if (!m_tabs)
        return false;
    m_record = new CDialogRecordSettings(m_tabs);
    m_record->Create();
    m_camera = new CCameraSetupPage(m_state, m_tabs);
    m_camera->Create();
    m_audio = new CAudioSetupPage(m_tabs);
    m_audio->Create();
    m_alarm = new CAlarmSetupPage(m_tabs);
    m_alarm->Create();
    m_system = new CSystemSetupPage(m_state, m_tabs);
    m_system->Create();
    m_tabs->AddPage(m_record, QStringLiteral("Record"));
    m_tabs->AddPage(m_camera, QStringLiteral("Camera"));
    m_tabs->AddPage(m_audio, QStringLiteral("Audio"));
    m_tabs->AddPage(m_alarm, QStringLiteral("Event/Sensor"));
    m_tabs->AddPage(m_system, QStringLiteral("System"));
    // Connected after the pages are added, because adding the first page already changes the
    // current tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { UpdatePreview(); });
    setAccessibleName(QStringLiteral("Remote Setup"));
    NameComboLists(this);
    return true;
}

void CDialogSetup::Refresh(CSetupRecord& record, int recorderSlot) {
    Create();
    m_record->Refresh(record);
    m_camera->Refresh(record, recorderSlot);
    m_audio->Refresh(record);
    m_alarm->Refresh(record);
    m_system->Refresh(record, recorderSlot);
    UpdatePreview();
}

void CDialogSetup::SaveToRecord(CSetupRecord& record) {
    m_record->SaveToRecord(record);
    m_camera->SaveToRecord(record);
    m_audio->SaveToRecord(record);
    m_alarm->SaveToRecord(record);
    m_system->SaveToRecord(record);
}

void CDialogSetup::Clear() {
    // Before creation the page pointers are still null.
    if (!IsCreated())
        return;
    m_record->Clear();
    m_camera->Clear();
    m_system->Clear();
}

void CDialogSetup::SetPreviewActive(bool active) {
    m_previewWanted = active;
    UpdatePreview();
}

void CDialogSetup::UpdatePreview() {
    // SetPreviewActive may run before the pages exist; the stored wish is then applied by the next
    // Refresh.
    if (m_camera)
        m_camera->SetPreviewActive(m_previewWanted && m_tabs->currentWidget() == m_camera);
}

void CDialogSetup::OnOK() {
    if (save)
        save();
}
