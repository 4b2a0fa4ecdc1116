#pragma once
// The window a later kiln shows while another burner runs: it says so and waits, without a time
// limit, for that burner to end, then claims the instance and closes. Cancel ends the wait; the
// job stays in cdlist.dat for the next start either way.

#include "CSingleInstance.h"

#include <QDialog>

class QLabel;
class QPushButton;

class CDlgWaitBurner : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kText =
        "Another burn is in progress. This burn will start when it has finished.";

    explicit CDlgWaitBurner(CSingleInstance& guard, QWidget* parent = nullptr);

    // Shows the window and waits; Mine once this process is the one burner, Failed when a claim
    // failed along the way, Taken when the operator cancelled.
    CSingleInstance::Claim Wait();

    QLabel* Text() const { return m_text; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void OnReleased();

    CSingleInstance& m_guard;
    CSingleInstance::Claim m_result = CSingleInstance::Claim::Taken;
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
};
