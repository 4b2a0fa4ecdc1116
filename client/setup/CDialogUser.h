#pragma once

#include "controls/CSkinDialog.h"

#include <cstdint>

class CNumberEdit;
class CSetupRecord;
class QComboBox;
class QLineEdit;

// The account dialog of the System page: one user account entry of the setup record, added or
// modified in place. OK writes the entry only once every check passes; a refusal says why and
// keeps the dialog open with the focus on the field to correct. Cancel leaves the entry alone.
class CDialogUser : public CSkinDialog {
    Q_OBJECT
public:
    // `record` holds the ten entries the user ID is checked against.
    CDialogUser(CSetupRecord& record, QWidget* parent = nullptr);

    // Before the dialog runs: the entry to edit and whether it exists already. An entry of the
    // administrator's group is offered that group.
    void Prepare(std::uint8_t* entry, bool editExisting);

    QLineEdit* UserId() const;
    QComboBox* GroupList() const;
    QLineEdit* Email() const;
    QComboBox* NotificationList() const;
    CNumberEdit* PasswordBox() const;
    CNumberEdit* ConfirmBox() const;
    bool AdminList() const { return m_adminList != 0; }

    // The OK button's action.
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;

private:
    CSetupRecord& m_record;
    std::uint8_t* m_entry = nullptr;
    std::uint8_t m_adminList = 0;
    std::uint8_t m_editExisting = 0;
};
