#pragma once

#include "setup/CSetupRowPanel.h"

#include <array>
#include <vector>

class QComboBox;

// The rows of "Recording Properties": per camera its resolution, frame rate, quality and audio.
class CDlgSubRecord : public CSetupRowPanel {
    Q_OBJECT
public:
    enum Field { Resolution, FrameRate, Quality, Audio };
    using CSetupRowPanel::CSetupRowPanel;

    QComboBox* Combo(int camera, Field field) const { return m_combos[camera][field]; }

protected:
    void BuildRow(int camera, QWidget* content, int left, int top) override;
    void ClearRows() override { m_combos.clear(); }

private:
    std::vector<std::array<QComboBox*, 4>> m_combos;
};
