/*
 * Shows one chain of open folders plus the subfolders of the last one, and on a double-click
 * rebuilds only the end of the chain that changes. Each item carries its kind under a data role,
 * and that kind decides whether a double-click goes down or back up. A path is put together from
 * the item texts, so the top item must hold the full root path and the others plain folder names.
 * Each move sets m_path first, because the listing that follows reads it.
 */
#include "backup/CDirectoryTree.h"

#include "app/SharedState.h"
#include "controls/CMessageBox.h"
#include "volumes/Volumes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {
constexpr int kKindRole = Qt::UserRole;
}

CDirectoryTree::CDirectoryTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // A double-click moves through the chain; the tree's own expanding would fight it.
    setExpandsOnDoubleClick(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnDoubleClick(item); });
}

CDirectoryTree::ItemKind CDirectoryTree::KindOf(const QTreeWidgetItem* item) {
    // A null item, or one without the role, counts as Listed: a missing value reads as 0.
    return item && item->data(0, kKindRole).toInt() == Open ? Open : Listed;
}

QTreeWidgetItem* CDirectoryTree::AddOpen(QTreeWidgetItem* parent, const QString& text) {
    auto* item = parent ? new QTreeWidgetItem(parent, QStringList(text))
                        : new QTreeWidgetItem(this, QStringList(text));
    item->setData(0, kKindRole, Open);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    return item;
}

void CDirectoryTree::ShowDrive(const QString& folder) {
    clear();
    QString path = QDir::cleanPath(folder);
    // Without a volume set, the root is worked out from the folder and then kept, so later calls
    // stay on that volume until SetVolume changes it.
    const QString root = QDir::cleanPath(m_root.isEmpty() ? Volumes::RootOf(path) : m_root);
    m_root = root;
    // The added slash keeps neighbours out: under root /media/a, /media/a/b passes but /media/ab
    // falls back to the root.
    if (!QFileInfo(path).isDir() ||
        !(path == root || path.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'))))
        path = root;
    m_path = path;
    QTreeWidgetItem* last = AddOpen(nullptr, root);
    // For root /mnt/usb and path /mnt/usb/a/b this gives a/b, so two items follow the root; the
    // root itself gives "." and adds none.
    const QString below = QDir(root).relativeFilePath(path);
    if (below != QLatin1String("."))
        for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            last = AddOpen(last, part);
    for (QTreeWidgetItem* item = last; item; item = item->parent())
        item->setExpanded(true);
    setCurrentItem(last);
    AddSubfolders(m_path, last);
    emit pathChanged();
}

void CDirectoryTree::AddSubfolders(const QString& path, QTreeWidgetItem* item) {
    const QDir dir(path);
    if (!dir.isReadable()) {
        // An unreadable optical volume just gets no subfolders, without a message.
        if (!Volumes::IsOptical(path))
            CMessageBox::Show(this, path + QStringLiteral(" is not accessible.\n\nAccess is denied."),
                              SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const QString& name : folders) {
        auto* child = new QTreeWidgetItem(item, QStringList(name));
        child->setData(0, kKindRole, Listed);
        child->setIcon(0, icon);
    }
    item->setExpanded(true);
}

void CDirectoryTree::UpdatePath(QTreeWidgetItem* item) {
    QStringList parts;
    for (QTreeWidgetItem* at = item; at; at = at->parent())
        parts.prepend(at->text(0));
    QString path = parts.takeFirst();
    for (const QString& part : parts)
        path = QDir(path).filePath(part);
    m_path = QDir::cleanPath(path);
    emit pathChanged();
}

void CDirectoryTree::OnDoubleClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    if (KindOf(item) == Listed) {
        // Down into a listed folder: it joins the chain and its siblings go.
        item->setData(0, kKindRole, Open);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
        // Counts down because taking a child out shifts the later indexes. takeChild gives up
        // ownership, hence the delete.
        if (QTreeWidgetItem* parent = item->parent())
            for (int i = parent->childCount() - 1; i >= 0; --i)
                if (parent->child(i) != item)
                    delete parent->takeChild(i);
        UpdatePath(item);
        AddSubfolders(m_path, item);
        return;
    }
    // Going down removes the siblings, so an open folder above the current one has exactly one
    // child, the next open folder.
    if (item->childCount() == 0 || KindOf(item->child(0)) == Listed)
        return; // already the current folder
    // Back up the chain: what lies below goes, this folder's subfolders are listed again.
    delete item->takeChild(0);
    UpdatePath(item);
    AddSubfolders(m_path, item);
}
