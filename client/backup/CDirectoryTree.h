#pragma once

#include <QTreeWidget>

// The folder tree of the folder chooser. It never shows the whole hierarchy: only the chain of
// open folders from the volume's mount point down to the current folder, with the current folder's
// subfolders listed below it. A double-click moves down into a listed folder or back up the chain.
// It never changes the process's current directory.
class CDirectoryTree : public QTreeWidget {
    Q_OBJECT
public:
    enum ItemKind { Listed = 0, Open = 2 };

    explicit CDirectoryTree(QWidget* parent = nullptr);

    // The volume whose folders are shown (its mount point); empty until one is set.
    void SetVolume(const QString& root) { m_root = root; }
    QString Volume() const { return m_root; }
    QString CurrentPath() const { return m_path; }

    // Shows the chain from the volume's mount point down to `folder` (which lies on the volume;
    // the mount point itself when it does not exist any more).
    void ShowDrive(const QString& folder);
    // Lists the subfolders of `path` below `item` (hidden ones too).
    void AddSubfolders(const QString& path, QTreeWidgetItem* item);
    // The path of the chain down to `item`; it becomes the current path.
    void UpdatePath(QTreeWidgetItem* item);

    static ItemKind KindOf(const QTreeWidgetItem* item);

signals:
    void pathChanged();

private:
    void OnDoubleClick(QTreeWidgetItem* item);
    QTreeWidgetItem* AddOpen(QTreeWidgetItem* parent, const QString& text);

    QString m_path;
    QString m_root;
};
