#pragma once

#include "controls/CSkinDialog.h"

class CDialogRecordScheDule;
class CSetupRecord;

// The "Record" tab: schedule mode, pre- and post-event recording time, and per camera the weekly
// schedule of recording kinds with the properties of the selected hours. Reads the setup record
// when the setup arrives (Refresh) and writes back into it when Save is pressed (SaveToRecord).
class CDialogRecordSettings : public CSkinDialog {
    Q_OBJECT
public:
    explicit CDialogRecordSettings(QWidget* parent);

    void Refresh(CSetupRecord& record);
    void SaveToRecord(CSetupRecord& record);
    void Clear() { m_record = nullptr; }

    CDialogRecordScheDule* Schedule() const { return m_schedule; }
    // The "Set" buttons: the properties of the selected hours, normal or alarm recording.
    void OpenProperties(bool alarm);

protected:
    bool OnInitDialog() override;

private:
    void ShowSelection();
    void OnKindClicked(int kind, bool on);

    CSetupRecord* m_record = nullptr;
    CDialogRecordScheDule* m_schedule = nullptr;
};
