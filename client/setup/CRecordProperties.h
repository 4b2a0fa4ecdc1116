#pragma once

#include "controls/CSkinDialog.h"

#include <array>
#include <utility>
#include <vector>

class CDlgSubRecord;
class CSetupRecord;

// "Recording Properties": the resolution, frame rate, quality and audio of every camera for the
// hours selected on the record page, normal or alarm recording. The rows start from the first
// selected hour; OK writes each row the operator changed into that camera's entries of every
// selected hour, and leaves the other rows' entries as they are. The line below the rows counts
// the frames a second the recorder has left.
class CRecordProperties : public CSkinDialog {
    Q_OBJECT
public:
    // cells: (day, hour) of the selected cells, in order.
    CRecordProperties(CSetupRecord& record, std::vector<std::pair<int, int>> cells, bool alarm,
                      QWidget* parent = nullptr);

    CDlgSubRecord* Rows() const { return m_rows; }
    // What line 1302 says.
    QString FramesText() const;
    int FramesAvailable() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::uint8_t* Entry(int camera, int day, int hour) const;
    // The byte a row's choice stands for; -1 when the row has none.
    int Chosen(int camera, int field) const;
    void UpdateFrames();

    CSetupRecord& m_record;
    std::vector<std::pair<int, int>> m_cells;
    bool m_alarm;
    CDlgSubRecord* m_rows = nullptr;
    // Each row's choices as the dialog opened.
    std::vector<std::array<int, 4>> m_initial;
};
