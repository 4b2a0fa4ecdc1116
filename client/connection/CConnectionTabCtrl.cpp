/*
 * Builds a tab widget of two pages, the recorder tree and the audio controls, each a dialog used
 * as a plain child widget; the hooks are handed on to the first.
 */
#include "connection/CConnectionTabCtrl.h"

#include "controls/CSkinDialog.h"

CConnectionTabCtrl::CConnectionTabCtrl(SharedState& state, CServerList& servers,
                                       CConnectionManager& connections, ConnectionPanelHooks hooks,
                                       QWidget* parent)
    : QTabWidget(parent), m_serverPage(nullptr), m_audioPage(new CDialogAudioControl(state, this)) {
    m_serverPage = new CDialogConnectionControl(state, servers, connections, std::move(hooks), this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, CSkinDialog::kBackground);
    setPalette(pal);
    // Qt::Widget leaves the page no window flags, so that it sits inside the tab instead of
    // opening as a window of its own.
    m_serverPage->setWindowFlags(Qt::Widget);
    m_serverPage->Create();
    m_audioPage->setWindowFlags(Qt::Widget);
    m_audioPage->Create();
    addTab(m_serverPage, QStringLiteral("Server List"));
    addTab(m_audioPage, QStringLiteral("Audio"));
    setCurrentIndex(0);
    // The pages are plain widgets inside the tabs; screen readers call each by its tab.
    for (int i = 0; i < count(); ++i)
        widget(i)->setAccessibleName(tabText(i));
    setAccessibleName(QStringLiteral("Connection panel"));
}
