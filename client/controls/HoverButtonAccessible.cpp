#include "controls/HoverButtonAccessible.h"

#include "controls/CHoverButton.h"
#include "dialogs/AccessibleNames.h"

namespace {

QAccessibleInterface* HoverButtonFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("CHoverButton"))
        return nullptr;
    auto* button = qobject_cast<CHoverButton*>(object);
    return button ? new HoverButtonAccessible(button) : nullptr;
}

} // namespace

HoverButtonAccessible::HoverButtonAccessible(CHoverButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("clicked(bool)"));
}

void HoverButtonAccessible::InstallFactory() {
    static const bool installed = (QAccessible::installFactory(&HoverButtonFactory), true);
    (void)installed;
}

CHoverButton* HoverButtonAccessible::Button() const {
    return static_cast<CHoverButton*>(widget());
}

QString HoverButtonAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    // Without a name of its own, the text; without a text, the tooltip.
    const QString text = AccessibleNames::StripMnemonic(Button()->text());
    return text.isEmpty() ? AccessibleNames::StripMnemonic(widget()->toolTip()) : text;
}

QAccessible::State HoverButtonAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    CHoverButton* button = Button();
    s.checkable = button->isCheckable();
    s.checked = button->IsLatched();
    s.pressed = button->isDown();
    return s;
}

QStringList HoverButtonAccessible::actionNames() const {
    QStringList names;
    if (widget()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void HoverButtonAccessible::doAction(const QString& actionName) {
    if (!widget()->isEnabled())
        return;
    // The same command as a click with the mouse; the owner decides about the latch.
    if (actionName == pressAction())
        Button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}
