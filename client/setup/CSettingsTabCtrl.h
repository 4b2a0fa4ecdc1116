#pragma once

#include <QTabWidget>

// The tab control of the remote setup container: its pages are child dialogs, one shown at a
// time in the control's display area. Tabs are drawn in the client's skin colours.
class CSettingsTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    explicit CSettingsTabCtrl(QWidget* parent);
    void AddPage(QWidget* page, const QString& title);
};
