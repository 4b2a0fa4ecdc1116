#pragma once

#include "connection/CDialogConnectionControl.h"
#include "ptzaudio/CDialogAudioControl.h"

#include <QTabWidget>

// The side panel's two pages: "Server List" (the connection tree) and "Audio". The current page
// is shown, the other hidden.
class CConnectionTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    CConnectionTabCtrl(SharedState& state, CServerList& servers, CConnectionManager& connections,
                       ConnectionPanelHooks hooks, QWidget* parent = nullptr);

    CDialogConnectionControl* ServerPage() const { return m_serverPage; }
    CDialogAudioControl* AudioPage() const { return m_audioPage; }

private:
    CDialogConnectionControl* m_serverPage;
    CDialogAudioControl* m_audioPage;
};
