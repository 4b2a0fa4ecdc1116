// The main window's small shell windows: the splash during start-up, the "Connecting" progress of
// a login, the About box.
#include "ClientArtwork.h"
#include "app/CAboutDlg.h"
#include "app/CDialogLoginProgress.h"
#include "app/CMainDialog.h"
#include "app/CSplashThread.h"

void CMainDialog::StartSplash() {
    if (m_splash)
        return;
    m_splash = new CSplashThread(IDB_SPLASH);
    if (!m_splash->Start()) {
        delete m_splash;
        m_splash = nullptr;
        return;
    }
    CSplashThread::Pause(1000);
}

void CMainDialog::CloseSplash() {
    if (!m_splash)
        return;
    // Let the full bar be seen before the window replaces it.
    m_splash->Pump();
    CSplashThread::Pause(1000);
    m_splash->CloseSplash();
    delete m_splash;
    m_splash = nullptr;
    CSplashThread::Pause(100);
}

void CMainDialog::OnLoginProgressOpen() {
    // One login shows its progress at a time; the connection panel starts no other meanwhile.
    if (m_loginProgress)
        return;
    CDialogLoginProgress dialog;
    m_loginProgress = &dialog;
    // The modal run keeps dispatching this window's messages, the steps and the close included.
    dialog.DoModal();
    m_loginProgress = nullptr;
}

void CMainDialog::OnLoginProgressStep() {
    if (m_loginProgress)
        m_loginProgress->StepIt();
}

void CMainDialog::OnLoginProgressClose() {
    if (m_loginProgress)
        m_loginProgress->done(QDialog::Accepted);
}

void CMainDialog::OnAbout() {
    CAboutDlg about(this, QPoint(m_liveVideoArea.left, m_liveVideoArea.top));
    about.DoModal();
}
