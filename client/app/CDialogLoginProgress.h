#pragma once

#include "controls/CSkinDialog.h"

class QProgressBar;

// "Connecting": the progress of a recorder login. Two steps of five fill its bar of ten; later
// steps leave it full.
class CDialogLoginProgress : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kRange = 10;
    static constexpr int kStep = 5;

    explicit CDialogLoginProgress(QWidget* parent = nullptr);

    void StepIt();
    int Position() const;

protected:
    bool OnInitDialog() override;

private:
    QProgressBar* m_progress = nullptr;
};
