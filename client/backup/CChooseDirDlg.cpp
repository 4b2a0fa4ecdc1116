/*
 * Lets the operator pick a saving folder through a list of mounted volumes and a folder tree. A
 * change of drive passes OnDriveChanged, which checks the volume and has ShowVolume load the tree;
 * the tree's pathChanged signal then fills the path box and the memory of last folders. OnOK reads
 * the path box and writes the settings record, which stays untouched until then.
 */
#include "backup/CChooseDirDlg.h"

#include "BackupTemplates.h"
#include "app/SharedState.h"
#include "backup/CDirectoryTree.h"
#include "controls/CMessageBox.h"
#include "settings/LocalSettings.h"
#include "volumes/Volumes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {
// One table for the whole process, so the folders outlive each dialog. The keys are volume roots,
// and LastFolderOn cleans its argument before looking one up.
QHash<QString, QString>& LastFolders() {
    static QHash<QString, QString> folders;
    return folders;
}
// The saving folder's field holds this much.
constexpr int kSavingFolderMax = 199;
} // namespace

CChooseDirDlg::CChooseDirDlg(QWidget* parent, LocalSettings& settings)
    : CSkinDialog(kChooseDirTemplate, parent), m_settings(settings) {
    setObjectName(QStringLiteral("Directory"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QString CChooseDirDlg::LastFolderOn(const QString& volumeRoot) {
    return LastFolders().value(QDir::cleanPath(volumeRoot));
}

void CChooseDirDlg::ForgetFoldersForTests() {
    LastFolders().clear();
}

QWidget* CChooseDirDlg::CreateControl(const ControlTemplate& control, QWidget* parent) {
    // The template's tree control is made here as a CDirectoryTree, and m_tree is set on the way.
    // OnInitDialog refuses to open the dialog without it.
    if (control.id == IDC_DIR_TREE)
        return m_tree = new CDirectoryTree(parent);
    return CSkinDialog::CreateControl(control, parent);
}

QString CChooseDirDlg::ShownPath() const {
    const auto* box = Get<QLineEdit>(IDC_DIR_PATH);
    return box ? box->text() : QString();
}

bool CChooseDirDlg::OnInitDialog() {
    m_drives = Get<QComboBox>(IDC_DIR_DRIVES);
    auto* box = Get<QLineEdit>(IDC_DIR_PATH);
    if (!m_tree || !m_drives || !box)
        return false;
    // Connected before ShowVolume below, so the tree's first selection reaches the path box too.
    connect(m_tree, &CDirectoryTree::pathChanged, this, [this, box] {
        box->setText(m_tree->CurrentPath());
        LastFolders().insert(m_tree->Volume(), m_tree->CurrentPath());
    });
    // The drop-down's own list is read on its own when it opens.
    m_drives->view()->setAccessibleName(QStringLiteral("Drives"));
    const QString saving = SavingFolderOf(m_settings);
    const QString root = QDir::cleanPath(Volumes::RootOf(saving));
    FillDrives();
    // The drive is selected before the signal is connected. Otherwise OnDriveChanged would run
    // during opening and could show a remembered folder instead of the saving folder.
    SelectDrive(root);
    connect(m_drives, &QComboBox::currentIndexChanged, this, &CChooseDirDlg::OnDriveChanged);
    // The saving folder itself, not the last folder browsed: the chooser opens where the backups go.
    ShowVolume(root, saving);
    return true;
}

void CChooseDirDlg::FillDrives() {
    QList<Volumes::Mounted> volumes = Volumes::MountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const Volumes::Mounted& a, const Volumes::Mounted& b) { return a.root < b.root; });
    for (const Volumes::Mounted& volume : volumes) {
        const QString root = QDir::cleanPath(volume.root);
        QString text = root;
        if (!volume.label.isEmpty())
            text += QStringLiteral("  ") + volume.label;
        // The label is compared first so that a disc already labelled "CD drive" does not carry
        // the words twice.
        if (Volumes::IsOptical(root) && volume.label != QLatin1String("CD drive"))
            text += QStringLiteral("  (CD drive)");
        // The clean root goes along as the item's data. SelectDrive and OnDriveChanged work with
        // that, never with the shown text.
        m_drives->addItem(text, root);
    }
}

void CChooseDirDlg::SelectDrive(const QString& root) {
    const int index = m_drives->findData(QDir::cleanPath(root));
    if (index >= 0) {
        // Without the blocker, going back to the previous drive after a refusal would start
        // OnDriveChanged again.
        const QSignalBlocker quiet(m_drives);
        m_drives->setCurrentIndex(index);
    }
}

bool CChooseDirDlg::IsDriveReady(int index) {
    const QString root = m_drives->itemData(index).toString();
    // A disc drive passes without a look at its contents, since an empty disc can still be the
    // target of a backup.
    if (Volumes::IsOptical(root))
        return true;
    const QDir dir(root);
    // A root without a single entry counts as not ready, as with a mount point that has nothing
    // mounted on it. Hidden and system entries are counted, so a volume holding only those passes.
    if (dir.exists() &&
        !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
        return true;
    CMessageBox::Show(this, QStringLiteral("The selected drive is not ready or does not exist."),
                      QStringLiteral("Error"), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

void CChooseDirDlg::OnDriveChanged(int index) {
    if (index < 0)
        return;
    if (!IsDriveReady(index)) {
        // The list already shows the refused drive, while the tree still shows m_shownRoot; this
        // brings the two together again.
        SelectDrive(m_shownRoot);
        return;
    }
    const QString root = m_drives->itemData(index).toString();
    const QString last = LastFolderOn(root);
    ShowVolume(root, last.isEmpty() ? root : last);
}

void CChooseDirDlg::ShowVolume(const QString& root, const QString& folder) {
    m_shownRoot = root;
    m_tree->SetVolume(root);
    m_tree->ShowDrive(folder);
}

void CChooseDirDlg::OnOK() {
    const QString path = ShownPath();
    if (path.isEmpty())
        return;
    // For a disc only the mount point is kept, whichever folder on it was chosen:
    // "/media/disc/a/b" on a volume mounted at "/media/disc" is saved as "/media/disc".
    if (Volumes::IsOptical(path)) {
        SetSavingFolder(m_settings, QDir::cleanPath(Volumes::RootOf(path)));
    } else {
        // A path cut to the field's length would name another folder.
        if (QFile::encodeName(path).size() > kSavingFolderMax) {
            CMessageBox::Show(this,
                              QStringLiteral("The folder's path is longer than %1 characters.\nChoose a "
                                             "folder with a shorter path.")
                                  .arg(kSavingFolderMax),
                              SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        SetSavingFolder(m_settings, path);
    }
    // Reached only once a folder was stored; an empty or too long path leaves the dialog open.
    accept();
}
