#include "app/CDialogLoginProgress.h"

#include "ShellTemplates.h"

#include <QProgressBar>

CDialogLoginProgress::CDialogLoginProgress(QWidget* parent) : CSkinDialog(kLoginProgressTemplate, parent) {
    setObjectName(QStringLiteral("LoginProgress"));
    // The whole program waits for the login; other windows take no input meanwhile.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool CDialogLoginProgress::OnInitDialog() {
    m_progress = Get<QProgressBar>(IDC_LOGIN_PROGRESS);
    if (!m_progress)
        return false;
    m_progress->setRange(0, kRange);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    return true;
}

void CDialogLoginProgress::StepIt() {
    Create();
    m_progress->setValue(std::min(kRange, m_progress->value() + kStep));
}

int CDialogLoginProgress::Position() const {
    return m_progress ? m_progress->value() : 0;
}
