/*
 * Styles the tab bar and adds pages.
 */
#include "setup/CSettingsTabCtrl.h"

#include "controls/CSkinDialog.h"

#include <QTabBar>

CSettingsTabCtrl::CSettingsTabCtrl(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(false);
    tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: rgb(192,192,192); padding: 4px 14px; "
                       "border: 1px solid rgb(128,128,128); }"
                       "QTabBar::tab:selected { background: rgb(224,224,224); font-weight: bold; }"));
}

void CSettingsTabCtrl::AddPage(QWidget* page, const QString& title) {
    // The title also becomes the page's accessible name, so a screen reader announces the page by
    // the words on its tab.
    page->setAccessibleName(title);
    addTab(page, title);
}
