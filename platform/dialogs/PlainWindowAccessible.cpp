#include "dialogs/PlainWindowAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace PlainWindowAccessible {
namespace {

// Asked for each class of an object from the most derived up; "QWidget" is only reached by
// widgets no more specific factory took. Installed after Qt's own, this one is asked first.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

} // namespace

void InstallFactory() {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    (void)installed;
}

} // namespace PlainWindowAccessible
