#pragma once

#include "setup/CSetupRowPanel.h"

#include <array>
#include <vector>

class CNumberEdit;

// The camera page's rows of picture controls: brightness, contrast, tint and colour, each at most
// three digits and 100.
class CDlgSubColor : public CSetupRowPanel {
    Q_OBJECT
public:
    enum Field { Brightness, Contrast, Tint, Colour };
    using CSetupRowPanel::CSetupRowPanel;

    CNumberEdit* Edit(int camera, Field field) const { return m_edits[camera][field]; }

protected:
    void BuildRow(int camera, QWidget* content, int left, int top) override;
    void ClearRows() override { m_edits.clear(); }

private:
    std::vector<std::array<CNumberEdit*, 4>> m_edits;
};
