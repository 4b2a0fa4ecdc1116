#pragma once

#include "controls/CSkinDialog.h"

class CCheckComboBox;
class QAbstractButton;
class CSetupRecord;

// The "Event/Sensor" tab: the alarm inputs' operation and type, the disk (HDD) event, and which
// events drive the alarm output, the buzzer and e-mail notification, per input and per camera.
// Reads the setup record when the setup arrives (Refresh) and writes back into it when Save is
// pressed (SaveToRecord).
//
// A control that shows what Refresh put in writes nothing back: a value the recorder keeps that
// no item shows (an unknown operation byte, a duration the list lacks) is shown as no selection
// and stays as it was, and a check item keeps its field's own nonzero value while it stays checked.
class CAlarmSetupPage : public CSkinDialog {
    Q_OBJECT
public:
    explicit CAlarmSetupPage(QWidget* parent);

    void Refresh(CSetupRecord& record);
    void SaveToRecord(CSetupRecord& record);

    // A check list by its control id (IDC_ALARM_OUT_ALARM ...).
    CCheckComboBox* CheckList(int id) const;
    // The "All" box beside a check list.
    QAbstractButton* AllBox(int listId) const;

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;

private:
    bool m_refreshed = false;
};
