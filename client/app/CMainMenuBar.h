#pragma once

#include "app/MainMenu.h"

#include <QMenuBar>

class QMenu;

// The main window's menu bar. Its last item carries the mode title, drawn by the window itself in
// bold Arial in a 15-pixel cell at x 844 over whatever the bar painted there. Screen readers reach the menus
// through the bar's own accessibility and read the title as the bar's name.
class CMainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit CMainMenuBar(QWidget* parent = nullptr);

    void SetMenus(const std::vector<MenuItemSpec>& menus);
    void SetTitle(const QString& title);
    QString Title() const { return m_title; }
    // The font of the mode title and where the title's text lies in the bar.
    static QFont TitleFont();
    QRect TitleRect() const;

    // Adds the entries of a menu description to a menu; chosen commands arrive through `commandTriggered` of
    // the bar, or through the returned action's data when the menu runs on its own.
    static void Populate(QMenu* menu, const std::vector<MenuItemSpec>& items);

    // Enabled state of the action with a command id; false when absent.
    bool IsCommandEnabled(int id) const;
    bool HasCommand(int id) const;

signals:
    void commandTriggered(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};
