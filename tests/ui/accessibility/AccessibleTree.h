#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <vector>

class QObject;

// Reading a window the way a screen reader does: from the window's accessible interface down
// through child(), as AT-SPI hands it out.
namespace AccessibleTree {

// Makes Qt keep its accessibility bookkeeping (item views' cells, change events) as it does while
// a screen reader listens. Call before the widgets are made.
void Activate();

struct Node {
    QAccessibleInterface* iface;
    QString path; // names (or object names) from the window down, for failure messages
};

// Every node under root's interface, the root first, depth first.
std::vector<Node> Walk(QObject* root);

// The nodes a screen reader could not tell apart, each as "path: why": a visible or enabled node
// without a name (plain containers with children excepted), or with a role AT-SPI does not know.
QStringList Unreadable(QObject* root);

// The first node below root with this role and name, or null.
QAccessibleInterface* Find(QObject* root, QAccessible::Role role, const QString& name);

// The names of a node's children with this role, in order.
QStringList ChildNames(QAccessibleInterface* parent, QAccessible::Role role);

} // namespace AccessibleTree
