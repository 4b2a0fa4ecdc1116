#pragma once

#include "controls/CSkinDialog.h"

#include <functional>

class CAlarmSetupPage;
class CAudioSetupPage;
class CCameraSetupPage;
class CDialogRecordSettings;
class CSettingsTabCtrl;
class CSetupRecord;
class CSystemSetupPage;
class SharedState;

// The remote setup container: the tab control with the setup pages and the "Save" button, a child
// of the main window over the video area. The parts of the record no page edits go back to the
// recorder as they came.
class CDialogSetup : public CSkinDialog {
    Q_OBJECT
public:
    CDialogSetup(SharedState& state, QWidget* parent);

    // Save pressed.
    std::function<void()> save;

    void Refresh(CSetupRecord& record, int recorderSlot);
    // Every page writes its controls into the record, in the order of the tabs.
    void SaveToRecord(CSetupRecord& record);
    // The record is gone: dialogs of the pages no longer open on it.
    void Clear();
    // The camera page's motion area receives live pictures while it is the page shown.
    void SetPreviewActive(bool active);

    CSettingsTabCtrl* Tabs() const { return m_tabs; }
    CCameraSetupPage* CameraPage() const { return m_camera; }
    CDialogRecordSettings* RecordPage() const { return m_record; }
    CAlarmSetupPage* EventPage() const { return m_alarm; }
    CAudioSetupPage* AudioPage() const { return m_audio; }
    CSystemSetupPage* SystemPage() const { return m_system; }

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;
    void OnOK() override;
    void OnCancel() override {}

private:
    void UpdatePreview();

    SharedState& m_state;
    CSettingsTabCtrl* m_tabs = nullptr;
    CDialogRecordSettings* m_record = nullptr;
    CCameraSetupPage* m_camera = nullptr;
    CAlarmSetupPage* m_alarm = nullptr;
    CAudioSetupPage* m_audio = nullptr;
    CSystemSetupPage* m_system = nullptr;
    bool m_previewWanted = false;
};
