#pragma once

#include "setup/CSetupRowPanel.h"

#include <functional>
#include <vector>

class CNumberEdit;
class QComboBox;
class QPushButton;

// The camera page's rows of PTZ line settings: address (up to 255), protocol and baud rate, and
// the button that opens the camera's PTZ properties.
class CDlgSubPtz : public CSetupRowPanel {
    Q_OBJECT
public:
    using CSetupRowPanel::CSetupRowPanel;

    // Runs with the row's camera when its PTZ properties button is pressed.
    std::function<void(int camera)> openProperties;

    CNumberEdit* Address(int camera) const { return m_address[camera]; }
    QComboBox* Protocol(int camera) const { return m_protocol[camera]; }
    QComboBox* BaudRate(int camera) const { return m_baud[camera]; }
    QPushButton* PropertiesButton(int camera) const { return m_properties[camera]; }

protected:
    void BuildRow(int camera, QWidget* content, int left, int top) override;
    void ClearRows() override;

private:
    std::vector<CNumberEdit*> m_address;
    std::vector<QComboBox*> m_protocol;
    std::vector<QComboBox*> m_baud;
    std::vector<QPushButton*> m_properties;
};
