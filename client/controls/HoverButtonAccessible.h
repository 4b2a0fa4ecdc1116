#pragma once

#include <QAccessibleWidget>

class CHoverButton;

// What screen readers see of a picture button: a push button named by its tooltip (or its
// text), which can be pressed and which reports its latch as checked. Qt would report a checkable
// button as a check box, and "Shut Down, check box" misleads.
class HoverButtonAccessible : public QAccessibleWidget {
public:
    explicit HoverButtonAccessible(CHoverButton* button);

    // Makes Qt build this interface for every CHoverButton; later calls do nothing.
    static void InstallFactory();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    CHoverButton* Button() const;
};
