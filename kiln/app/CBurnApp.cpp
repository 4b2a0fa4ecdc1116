#include "CBurnApp.h"

#include "CBurnDialog.h"
#include "CLogHome.h"
#include "instance/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

int CBurnApp::Run(int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kiln"));

    SingleInstance guard(QString::fromLatin1(kInstanceKey));
    if (!guard.Claim())
        return 0;

    // The "Logs" folder's failure messages may come from the burn worker: they are shown on
    // the user-interface thread, without holding the worker up.
    CLogHome::SetReporter([](const QString& text, const QString& caption) {
        QMetaObject::invokeMethod(
            qApp, [text, caption] { QMessageBox::critical(nullptr, caption, text); }, Qt::QueuedConnection);
    });

    CBurnDialog dialog;
    QObject::connect(&guard, &SingleInstance::activationRequested, &dialog, &CBurnDialog::BringToFront);
    dialog.exec();
    CLogHome::SetReporter(nullptr);
    return 0;
}
