#include "app/CRemoteApp.h"

#include "app/CMainDialog.h"
#include "instance/SingleInstance.h"

#include <QApplication>

CRemoteApp::CRemoteApp() = default;

CRemoteApp::~CRemoteApp() = default;

bool CRemoteApp::InitInstance() {
    m_instance = std::make_unique<SingleInstance>(QStringLiteral("UBO_REMOTE"));
    if (!m_instance->Claim())
        return false;

    m_mainWindow = std::make_unique<CMainDialog>(Shared());
    QObject::connect(m_instance.get(), &SingleInstance::activationRequested, m_mainWindow.get(),
                     &CMainDialog::BringToFront);
    QObject::connect(m_mainWindow.get(), &CMainDialog::finished, qApp, &QApplication::quit,
                     Qt::QueuedConnection);
    m_mainWindow->OnInitDialog();
    m_mainWindow->showNormal();
    return true;
}

int CRemoteApp::Run() {
    const int status = QApplication::exec();
    m_mainWindow.reset();
    return status;
}
