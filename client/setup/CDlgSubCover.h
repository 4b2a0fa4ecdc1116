#pragma once

#include "setup/CSetupRowPanel.h"

#include <QString>
#include <vector>

class QComboBox;
class QLineEdit;

// The camera page's rows of covert flag ("OFF", "ON") and title (at most 11 characters).
class CDlgSubCover : public CSetupRowPanel {
    Q_OBJECT
public:
    static constexpr int kTitleChars = 11;
    using CSetupRowPanel::CSetupRowPanel;

    QComboBox* Covert(int camera) const { return m_covert[camera]; }
    QLineEdit* Title(int camera) const { return m_title[camera]; }

protected:
    void BuildRow(int camera, QWidget* content, int left, int top) override;
    void ClearRows() override;

private:
    std::vector<QComboBox*> m_covert;
    std::vector<QLineEdit*> m_title;
};
