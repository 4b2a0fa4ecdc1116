#pragma once

#include "controls/CSkinDialog.h"

#include <QHash>
#include <QString>

class CDirectoryTree;
class QComboBox;
struct LocalSettings;

// The "Directory" dialog: the mounted volumes, the folder tree of the chosen one and the chosen
// path. OK writes the path into the given record's saving folder (a disc volume's mount point
// alone for a disc). The dialog never changes the process's current directory; it remembers the
// last folder shown on each volume for the rest of the run instead.
class CChooseDirDlg : public CSkinDialog {
    Q_OBJECT
public:
    CChooseDirDlg(QWidget* parent, LocalSettings& settings);

    CDirectoryTree* Tree() const { return m_tree; }
    QComboBox* Drives() const { return m_drives; }
    QString ShownPath() const;

    // The last folder shown on a volume in this run, empty for none.
    static QString LastFolderOn(const QString& volumeRoot);
    static void ForgetFoldersForTests();

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;
    void OnOK() override;

private:
    void FillDrives();
    void SelectDrive(const QString& root);
    bool IsDriveReady(int index);
    void OnDriveChanged(int index);
    void ShowVolume(const QString& root, const QString& folder);

    LocalSettings& m_settings;
    CDirectoryTree* m_tree = nullptr;
    QComboBox* m_drives = nullptr;
    QString m_shownRoot;
};
