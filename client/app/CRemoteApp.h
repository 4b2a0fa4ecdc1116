#pragma once

#include <memory>

class CMainDialog;
class SingleInstance;

// The application object: the single-instance rule, then the main window for the life of the
// process.
class CRemoteApp {
public:
    CRemoteApp();
    ~CRemoteApp();

    // False when another instance runs: it has been brought to the front and this process ends.
    bool InitInstance();

    // Runs the main window until it shuts down; returns the process status.
    int Run();

    CMainDialog* MainWindow() const { return m_mainWindow.get(); }

private:
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<CMainDialog> m_mainWindow;
};
