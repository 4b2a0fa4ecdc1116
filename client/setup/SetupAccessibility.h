#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QWidget>

// A combo box's drop-down list is read by screen readers on its own; it takes its box's name.
inline void NameComboLists(QWidget* root) {
    for (QComboBox* combo : root->findChildren<QComboBox*>())
        combo->view()->setAccessibleName(combo->accessibleName() + QStringLiteral(" choices"));
}
