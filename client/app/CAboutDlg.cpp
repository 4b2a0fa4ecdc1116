#include "app/CAboutDlg.h"

#include "AboutLicence.h"
#include "ShellTemplates.h"

#include <QLabel>
#include <QTextEdit>

CAboutDlg::CAboutDlg(QWidget* parent, QPoint topLeft)
    : CSkinDialog(kAboutTemplate, parent), m_topLeft(topLeft) {
    setObjectName(QStringLiteral("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool CAboutDlg::OnInitDialog() {
    auto* licence = Get<QTextEdit>(IDC_ABOUT_LICENCE);
    auto* version = Get<QLabel>(IDC_ABOUT_VERSION);
    auto* build = Get<QLabel>(IDC_ABOUT_BUILD);
    if (!licence || !version || !build)
        return false;
    licence->setPlainText(AboutLicenceText());
    licence->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (m_topLeft.x() >= 0 && m_topLeft.y() >= 0)
        move(m_topLeft);
    const QString v = QString::fromLatin1(kVersion);
    setWindowTitle(QStringLiteral("About Ubo Remote Version %1").arg(v));
    build->setText(QStringLiteral("Build: %1  (%2)").arg(v, QString::fromLatin1(kBuildDate)));
    version->setText(QStringLiteral("Ubo Remote Version %1").arg(v));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    return true;
}
