#pragma once

#include "app/SharedState.h"
#include "controls/CSkinDialog.h"
#include "settings/LocalSettings.h"

#include <QString>
#include <functional>

// The local settings page (template 121), a child of the main window shown in LocalSetup: the
// on-screen text switches, the display path, the live audio cameras and the saving folder. Its
// controls edit a copy of the record of its own; Save writes that copy to GlobalSetup.cfg and
// hands it to the main window, Cancel leaves it. Either way the main window goes back to the
// mode before LocalSetup. User-interface thread.
class CGlobalSetupPage : public CSkinDialog {
    Q_OBJECT
public:
    // `saved` runs with the new record once Save has written it (or failed to, after saying so):
    // the main window makes it the process-wide record.
    using SavedHook = std::function<void(const LocalSettings&)>;
    CGlobalSetupPage(QWidget* parent, SharedState& state, QObject* mainWindow, QString settingsPath,
                     SavedHook saved);

    // Reads the file into the page's copy and shows it; run each time the page is placed.
    void LoadPage();
    // Shows the page's copy in the controls.
    void FillControls();

    const LocalSettings& PageCopy() const { return m_copy; }

    // The commands, as the buttons give them.
    void OnSave();
    void OnCancelCommand();
    void OnBrowse();

protected:
    bool OnInitDialog() override;
    // Enter and Escape in the page are the main window's Escape.
    void OnOK() override;
    void OnCancel() override;

private:
    void ReadControls();

    SharedState& m_state;
    QObject* m_mainWindow;
    QString m_path;
    SavedHook m_saved;
    LocalSettings m_copy{};
};
