#pragma once

#include "controls/CSkinDialog.h"

class CSetupRecord;
class QComboBox;

// The "Audio" tab: the recorder's live audio, the channel it monitors and whether it sends sound
// to and takes sound from its network clients. Reads the setup record when the setup arrives
// (Refresh) and writes back into it when Save is pressed (SaveToRecord).
//
// A stored value that no item shows (a channel the model does not have, a byte other than 0 and
// 1) leaves its box without a selection, and Save keeps that value until the operator picks one.
class CAudioSetupPage : public CSkinDialog {
    Q_OBJECT
public:
    explicit CAudioSetupPage(QWidget* parent);

    void Refresh(const CSetupRecord& record);
    void SaveToRecord(CSetupRecord& record) const;

    QComboBox* LiveAudio() const;
    QComboBox* MonitorChannel() const;
    QComboBox* NetworkTx() const;
    QComboBox* NetworkRx() const;

protected:
    bool OnInitDialog() override;
};
