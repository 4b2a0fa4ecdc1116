#pragma once

#include "controls/CSkinDialog.h"

class CDialogMotionArea;
class CDlgSubColor;
class CDlgSubCover;
class CDlgSubPtz;
class CSetupRecord;
class SharedState;

// The "Camera" tab: for every camera its covert flag and title, picture controls, PTZ line and
// motion area (drawn over the camera's live picture). Reads the setup record when the setup
// arrives (Refresh) and writes back into it when Save is pressed (SaveToRecord).
class CCameraSetupPage : public CSkinDialog {
    Q_OBJECT
public:
    CCameraSetupPage(SharedState& state, QWidget* parent);

    void Refresh(CSetupRecord& record, int recorderSlot);
    void SaveToRecord(CSetupRecord& record);
    // The record is gone (setup left): the PTZ properties no longer open.
    void Clear() { m_record = nullptr; }

    // While the page is shown its motion area receives the live picture of its camera.
    void SetPreviewActive(bool active);

    CDlgSubCover* CoverRows() const { return m_cover; }
    CDlgSubColor* ColorRows() const { return m_color; }
    CDlgSubPtz* PtzRows() const { return m_ptz; }
    CDialogMotionArea* MotionArea() const { return m_motion; }
    // Opens the PTZ properties of a camera (the row's button).
    void OpenPtzProperties(int camera);

protected:
    bool OnInitDialog() override;

private:
    void OnCameraChanged(int index);

    SharedState& m_state;
    CSetupRecord* m_record = nullptr;
    CDlgSubCover* m_cover = nullptr;
    CDlgSubColor* m_color = nullptr;
    CDlgSubPtz* m_ptz = nullptr;
    CDialogMotionArea* m_motion = nullptr;
    bool m_previewActive = false;
};
