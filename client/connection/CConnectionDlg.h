#pragma once

#include "connection/ConnectionCheck.h"
#include "controls/CSkinDialog.h"

class QLineEdit;

// The "Connection" dialog: a recorder's name, address, user name, password and port. OK runs the
// checks and stays open on a refusal, with the entry as it was before OK.
class CConnectionDlg : public CSkinDialog {
    Q_OBJECT
public:
    CConnectionDlg(RecorderEntry& entry, const RecorderSlots& recorders, int ownSlot,
                   QWidget* parent = nullptr);

    QLineEdit* FieldEdit(ConnectionField field) const;

    // The OK button's action (also reachable from tests).
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;

private:
    RecorderEntry& m_entry;
    const RecorderSlots& m_recorders;
    int m_ownSlot;
};
