#pragma once

#include "connection/ConnectionCheck.h"
#include "dialogs/TemplateBuilder.h"

#include <QDialog>

class QLineEdit;

// The "Connection" dialog: a recorder's name, address, user name, password and port. OK runs the
// checks and stays open on a refusal, with the entry as it was before OK.
class CConnectionDlg : public QDialog {
    Q_OBJECT
public:
    CConnectionDlg(RecorderEntry& entry, const RecorderSlots& recorders, int ownSlot,
                   QWidget* parent = nullptr);

    QLineEdit* FieldEdit(ConnectionField field) const;

    void accept() override;

private:
    RecorderEntry& m_entry;
    const RecorderSlots& m_entries;
    int m_ownSlot;
    BuiltDialog m_controls;
};
