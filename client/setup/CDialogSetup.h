#pragma once

#include "controls/CSkinDialog.h"

#include <functional>

class CCameraSetupPage;
class CDialogRecordSettings;
class CSettingsTabCtrl;
class CSetupRecord;
class CSystemSetupPage;
class SharedState;

// The remote setup container: the tab control with the setup pages ("Record", "Camera") and the
// "Save" button, a child of the main window over the video area. The pages of the parts of the
// record not built yet (audio, events and sensors) are absent, and Save carries their
// bytes back as they came.
class CDialogSetup : public CSkinDialog {
    Q_OBJECT
public:
    CDialogSetup(SharedState& state, QWidget* parent);

    // Save pressed.
    std::function<void()> save;

    void Refresh(CSetupRecord& record, int recorderSlot);
    // Every page writes its controls into the record, in tab order (System last).
    void SaveToRecord(CSetupRecord& record);
    // The record is gone: dialogs of the pages no longer open on it.
    void Clear();
    // The camera page's motion area receives live pictures while it is the page shown.
    void SetPreviewActive(bool active);

    CSettingsTabCtrl* Tabs() const { return m_tabs; }
    CCameraSetupPage* CameraPage() const { return m_camera; }
    CDialogRecordSettings* RecordPage() const { return m_record; }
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
    CSystemSetupPage* m_system = nullptr;
    bool m_previewWanted = false;
};
