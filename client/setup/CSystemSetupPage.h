#pragma once

#include "controls/CSkinDialog.h"

#include <string>

class CReportListCtrl;
class CSetupRecord;
class SharedState;
struct RecorderEntry;

// The "System" tab: the recorder's system information (read only), its e-mail (SMTP) settings,
// disk overwrite and network speed, and its user accounts, which Add, Modify and Remove edit in
// the record one at a time through the account dialog. Reads the setup record when the setup
// arrives (Refresh) and writes back into it when Save is pressed (SaveToRecord); the accounts
// are in the record already and go to the recorder with the rest on Save.
class CSystemSetupPage : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kSmtpTextChars = 30;
    static constexpr int kSmtpPortChars = 5;

    CSystemSetupPage(SharedState& state, QWidget* parent);

    void Refresh(CSetupRecord& record, int recorderSlot);
    void SaveToRecord(CSetupRecord& record);
    // The record is gone (setup left): the account commands do nothing.
    void Clear();

    CReportListCtrl* Users() const;
    // The row selected after the next refill of the user list.
    int SelectedRow() const { return m_selectedRow; }

    // The account commands ("Add", "Modify", "Remove").
    void OnAdd();
    void OnModify();
    void OnRemove();

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;

private:
    void RefillUsers();
    int SelectedListRow() const;
    // The selected row's user ID, `row` set to the row; -1 without a record or a selection.
    std::string SelectedUserId(int& row) const;
    const RecorderEntry* Recorder() const;

    SharedState& m_state;
    CSetupRecord* m_record = nullptr;
    int m_recorderSlot = -1; // the recorder being set up, for its address and password
    int m_selectedRow = 0;
    QString m_shownPort; // the port as Refresh showed it: an untouched box keeps the record's value
};
