#include "AccessibleTree.h"

#include <QMetaEnum>
#include <QObject>
#include <QSet>

namespace AccessibleTree {
namespace {

QString RoleName(QAccessible::Role role) {
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

QString Label(QAccessibleInterface* iface) {
    QString label = iface->text(QAccessible::Name);
    if (label.isEmpty() && iface->object())
        label = iface->object()->objectName();
    if (label.isEmpty() && iface->object())
        label = QString::fromLatin1(iface->object()->metaObject()->className());
    return QStringLiteral("%1 (%2)").arg(label, RoleName(iface->role()));
}

// Qt's scroll areas add a viewport and scroll-bar holders to every text box; a screen reader
// reads the box itself, and the scroll bars by their role.
bool IsScrollAreaPart(QAccessibleInterface* iface) {
    return iface->object() && iface->object()->objectName().startsWith(QLatin1String("qt_scrollarea_"));
}

// Roles AT-SPI reports as unknown (or invalid); a screen reader cannot say what such a node is.
bool IsUnknownRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Grip:
    case QAccessible::Sound:
    case QAccessible::Cursor:
    case QAccessible::Caret:
    case QAccessible::Indicator:
    case QAccessible::Clock:
        return true;
    default:
        return role >= QAccessible::UserRole;
    }
}

// Layout containers group what they hold without being read themselves.
bool IsContainer(QAccessibleInterface* iface) {
    switch (iface->role()) {
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::LayeredPane:
        return iface->childCount() > 0;
    default:
        return false;
    }
}

struct Walker {
    std::vector<Node> nodes;
    std::vector<bool> internal;
    QSet<QAccessibleInterface*> seen;

    void Visit(QAccessibleInterface* iface, const QString& parentPath, bool insideScrollArea, int depth) {
        // Depth and repeats guard against a faulty interface that loops back on its parents.
        if (!iface || depth > 40 || seen.contains(iface))
            return;
        seen.insert(iface);
        const QString path =
            parentPath.isEmpty() ? Label(iface) : parentPath + QStringLiteral(" > ") + Label(iface);
        const bool scrollPart = insideScrollArea || IsScrollAreaPart(iface);
        nodes.push_back({iface, path});
        internal.push_back(scrollPart);
        for (int i = 0; i < iface->childCount(); ++i)
            Visit(iface->child(i), path, scrollPart, depth + 1);
    }
};

Walker WalkFrom(QObject* root) {
    Walker walker;
    walker.Visit(QAccessible::queryAccessibleInterface(root), QString(), false, 0);
    return walker;
}

} // namespace

void Activate() {
    QAccessible::setActive(true);
}

std::vector<Node> Walk(QObject* root) {
    return WalkFrom(root).nodes;
}

QStringList Unreadable(QObject* root) {
    const Walker walker = WalkFrom(root);
    QStringList faults;
    for (std::size_t i = 0; i < walker.nodes.size(); ++i) {
        QAccessibleInterface* iface = walker.nodes[i].iface;
        const QAccessible::State state = iface->state();
        if (walker.internal[i] || (state.invisible && state.disabled))
            continue;
        if (IsUnknownRole(iface->role()))
            faults << walker.nodes[i].path + QStringLiteral(": unknown role");
        if (iface->text(QAccessible::Name).trimmed().isEmpty() && !IsContainer(iface))
            faults << walker.nodes[i].path + QStringLiteral(": no name");
    }
    return faults;
}

QAccessibleInterface* Find(QObject* root, QAccessible::Role role, const QString& name) {
    for (const Node& node : Walk(root))
        if (node.iface->role() == role && node.iface->text(QAccessible::Name) == name)
            return node.iface;
    return nullptr;
}

QStringList ChildNames(QAccessibleInterface* parent, QAccessible::Role role) {
    QStringList names;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (QAccessibleInterface* child = parent->child(i); child && child->role() == role)
            names << child->text(QAccessible::Name);
    return names;
}

} // namespace AccessibleTree
