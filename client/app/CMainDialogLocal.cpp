// The main window's side of the local settings page and of snapshots: creating them, placing the
// page in LocalSetup, and taking a saved record into the process.
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "app/ProgramFolder.h"
#include "backup/SnapshotCommands.h"
#include "display/CDirectXDisplay.h"
#include "display/CRGBDisplayThread.h"
#include "settings/CGlobalSetupPage.h"

namespace {
// The page stands this far in from the video area's corner.
constexpr int kPageMargin = 24;
} // namespace

void CMainDialog::CreateLocalFeatures() {
    m_settingsPage =
        new CGlobalSetupPage(m_client, m_state, this, LocalSettingsPath(ProgramFolder::Configuration()),
                             [this](const LocalSettings& s) { OnLocalSettingsSaved(s); });
    m_settingsPage->Create();
    const QPoint corner = m_client->mapFromGlobal(QPoint(m_liveVideoArea.left, m_liveVideoArea.top));
    m_settingsPage->move(corner + QPoint(kPageMargin, kPageMargin));
    m_settingsPage->hide();

    SnapshotHooks hooks;
    hooks.display = [this]() -> CVideoDisplay* {
        if (m_directXDisplay)
            return m_directXDisplay;
        return m_rgbDisplay;
    };
    hooks.savedFolder = [this] { return SavingFolderOf(m_localSettings); };
    m_snapshots = new SnapshotCommands(m_state, this, std::move(hooks));
    m_messages.On(WM_SNAPSHOT_TAKEN, [this](AppMessage& m) {
        if (auto picture = m.TakePayload<SnapshotPicture>())
            m_snapshots->OnSnapshotTaken(std::move(*picture));
    });
}

void CMainDialog::ShowSettingsPage(bool shown) {
    if (!m_settingsPage)
        return;
    if (shown) {
        m_settingsPage->LoadPage();
        m_settingsPage->show();
        m_settingsPage->raise();
    } else {
        m_settingsPage->hide();
    }
}

void CMainDialog::OnLocalSettingsSaved(const LocalSettings& settings) {
    // The switches show from the next frame drawn, the audio cameras with the next live stream;
    // the display path changes when Idle is next applied, which the page's way back does.
    m_localSettings = settings;
    m_state.ApplyLocalSettings(m_localSettings);
    ClearDisplayStores();
}
