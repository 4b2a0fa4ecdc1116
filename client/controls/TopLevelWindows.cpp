#include "controls/TopLevelWindows.h"

#include <QApplication>
#include <QWidget>

QWidget* FindTopLevelWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}
