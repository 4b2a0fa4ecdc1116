#include "settings/CGlobalSetupPage.h"

#include "ClientStrings.h"
#include "SettingsTemplates.h"
#include "app/MessagePosting.h"
#include "backup/CChooseDirDlg.h"
#include "connection/RecordIo.h"
#include "controls/CMessageBox.h"
#include "volumes/Volumes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>
#include <memory>

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr int kOsdBoxes[] = {IDC_OSD_NAME, IDC_OSD_DATE, IDC_OSD_RESOLUTION, IDC_OSD_SERVER_NAME};

std::uint8_t* OsdField(LocalSettings& s, int id) {
    switch (id) {
    case IDC_OSD_NAME:
        return &s.osdName;
    case IDC_OSD_DATE:
        return &s.osdDate;
    case IDC_OSD_RESOLUTION:
        return &s.osdResolution;
    default:
        return &s.osdServerName;
    }
}
} // namespace

CGlobalSetupPage::CGlobalSetupPage(QWidget* parent, SharedState& state, QObject* mainWindow,
                                   QString settingsPath, SavedHook saved)
    : CSkinDialog(kGlobalSetupTemplate, parent), m_state(state), m_mainWindow(mainWindow),
      m_path(std::move(settingsPath)), m_saved(std::move(saved)) {
    setObjectName(QStringLiteral("Local Settings"));
    setAccessibleName(QStringLiteral("Local Settings"));
    setWindowFlags(Qt::Widget);
}

bool CGlobalSetupPage::OnInitDialog() {
    if (auto* four = Get<QComboBox>(IDC_AUDIO_CHANNEL4))
        four->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    if (auto* sixteen = Get<QComboBox>(IDC_AUDIO_CHANNEL16))
        sixteen->addItems({QStringLiteral("1"), QStringLiteral("2")});
    // The drop-downs' own lists are read on their own when they open.
    for (int id : {IDC_AUDIO_CHANNEL4, IDC_AUDIO_CHANNEL16})
        if (auto* list = Get<QComboBox>(id))
            list->view()->setAccessibleName(list->accessibleName());
    const auto onClick = [this](int id, void (CGlobalSetupPage::*command)()) {
        if (auto* button = Get<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
    };
    onClick(IDC_SETTINGS_SAVE, &CGlobalSetupPage::OnSave);
    onClick(IDC_SETTINGS_CANCEL, &CGlobalSetupPage::OnCancelCommand);
    onClick(IDC_SAVING_FOLDER_BROWSE, &CGlobalSetupPage::OnBrowse);
    LoadPage();
    return true;
}

void CGlobalSetupPage::LoadPage() {
    Create();
    if (auto* four = Get<QComboBox>(IDC_AUDIO_CHANNEL4))
        four->setCurrentIndex(0);
    std::unique_ptr<std::FILE, FileCloser> f{std::fopen(QFile::encodeName(m_path).constData(), "rb")};
    if (!f)
        return;
    LocalSettings read{};
    if (zk_fread(&read, sizeof read, f.get(), 0)) {
        // The same limits as at start-up: the file may have changed on the disk since.
        read.version[sizeof read.version - 1] = '\0';
        read.savingFolder[sizeof read.savingFolder - 1] = '\0';
        m_copy = read;
        FillControls();
    }
    // A file shorter than a record is one the start-up conversion could not rewrite; the page then
    // keeps showing what it showed.
}

void CGlobalSetupPage::FillControls() {
    for (int id : kOsdBoxes)
        if (auto* box = Get<QAbstractButton>(id))
            box->setChecked(*OsdField(m_copy, id) != 0);
    if (auto* folder = Get<QLineEdit>(IDC_SAVING_FOLDER))
        folder->setText(SavingFolderOf(m_copy));
    if (auto* four = Get<QComboBox>(IDC_AUDIO_CHANNEL4))
        four->setCurrentIndex(m_copy.audioChannel4 >= 0 && m_copy.audioChannel4 < four->count()
                                  ? m_copy.audioChannel4
                                  : four->currentIndex());
    if (auto* sixteen = Get<QComboBox>(IDC_AUDIO_CHANNEL16))
        sixteen->setCurrentIndex(m_copy.audioChannel16 >= 0 && m_copy.audioChannel16 < sixteen->count()
                                     ? m_copy.audioChannel16
                                     : sixteen->currentIndex());
    auto* directX = Get<QRadioButton>(IDC_DISPLAY_DIRECTX);
    auto* rgb = Get<QRadioButton>(IDC_DISPLAY_RGB);
    if (directX && rgb && (m_copy.displayMode == 0 || m_copy.displayMode == 1)) {
        directX->setChecked(m_copy.displayMode == 0);
        rgb->setChecked(m_copy.displayMode == 1);
    }
}

void CGlobalSetupPage::ReadControls() {
    for (int id : kOsdBoxes)
        if (auto* box = Get<QAbstractButton>(id))
            *OsdField(m_copy, id) = box->isChecked() ? 1 : 0;
    if (auto* four = Get<QComboBox>(IDC_AUDIO_CHANNEL4))
        m_copy.audioChannel4 = std::max(four->currentIndex(), 0);
    if (auto* rgb = Get<QRadioButton>(IDC_DISPLAY_RGB))
        m_copy.displayMode = rgb->isChecked() ? 1 : 0;
    if (auto* sixteen = Get<QComboBox>(IDC_AUDIO_CHANNEL16))
        m_copy.audioChannel16 = std::max(sixteen->currentIndex(), 0);
    if (auto* folder = Get<QLineEdit>(IDC_SAVING_FOLDER))
        SetSavingFolder(m_copy, folder->text());
}

void CGlobalSetupPage::OnSave() {
    ReadControls();
    const QString folder = SavingFolderOf(m_copy);
    // A file of that name is no folder to save into.
    if (!Volumes::IsOptical(folder) && !QFileInfo(folder).isDir()) {
        CMessageBox::Show(this, ClientStrings::Load(IDS_FOLDER_MISSING), SharedState::AppTitle(),
                          QMessageBox::Ok, QMessageBox::Warning);
        if (QWidget* edit = Control(IDC_SAVING_FOLDER))
            edit->setFocus();
        return;
    }
    if (!SaveLocalSettings(m_path, m_copy))
        CMessageBox::Show(this,
                          QStringLiteral("The settings could not be written to %1. They apply until the "
                                         "program ends.")
                              .arg(QDir::toNativeSeparators(m_path)),
                          SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Warning);
    if (m_saved)
        m_saved(m_copy);
    PostToWindow(m_mainWindow, WM_SWITCH_MODE, static_cast<std::uintptr_t>(m_state.previousViewMode.load()));
    PostToWindow(m_mainWindow, WM_CHILD_ESCAPE);
}

void CGlobalSetupPage::OnCancelCommand() {
    PostToWindow(m_mainWindow, WM_SWITCH_MODE, static_cast<std::uintptr_t>(m_state.previousViewMode.load()));
}

void CGlobalSetupPage::OnBrowse() {
    ReadControls();
    CChooseDirDlg chooser(this, m_copy);
    if (chooser.DoModal() == QDialog::Accepted)
        if (auto* folder = Get<QLineEdit>(IDC_SAVING_FOLDER))
            folder->setText(SavingFolderOf(m_copy));
}

void CGlobalSetupPage::OnOK() {
    PostToWindow(m_mainWindow, WM_CHILD_ESCAPE);
}

void CGlobalSetupPage::OnCancel() {
    PostToWindow(m_mainWindow, WM_CHILD_ESCAPE);
}
