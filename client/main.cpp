#include "app/CRemoteApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ubo Remote"));
    // The window closes only through Exit; hiding it must not end the process early.
    QApplication::setQuitOnLastWindowClosed(false);
    CRemoteApp remote;
    if (!remote.InitInstance())
        return 0;
    return remote.Run();
}
