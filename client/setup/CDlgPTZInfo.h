#pragma once

#include "controls/CSkinDialog.h"

class CSetupRecord;

// "PTZ Properties": one camera's PTZ speeds and automatic focus and iris, bytes 4 to 9 of its PTZ
// line in the setup record. OK stores the six choices into the record; they reach the recorder
// with the next Save.
class CDlgPTZInfo : public CSkinDialog {
    Q_OBJECT
public:
    CDlgPTZInfo(CSetupRecord& record, int camera, QWidget* parent = nullptr);

    int Camera() const { return m_camera; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CSetupRecord& m_record;
    int m_camera;
};
