/*
 * Makes this process the one burner before the burn window exists, then runs that window modally
 * until it ends. Run() goes on only when TakeInstance() reports the claim as held.
 */
#include "CBurnApp.h"

#include "CBurnDialog.h"
#include "CDlgWaitBurner.h"
#include "CLogHome.h"
#include "CSingleInstance.h"
#include "KilnTemplates.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>

bool CBurnApp::TakeInstance(CSingleInstance& guard, const Reporter& report) {
    CSingleInstance::Claim claim = guard.TryClaim();
    if (claim == CSingleInstance::Claim::Taken) {
        std::fprintf(stderr, "kiln: waiting for the burner already running to end\n");
        CDlgWaitBurner wait(guard);
        claim = wait.Wait();
        if (claim == CSingleInstance::Claim::Taken)
            return false; // cancelled
    }
    // Checked after the wait, because a claim retried there can fail as well.
    if (claim == CSingleInstance::Claim::Failed) {
        std::fprintf(stderr, "kiln: %s\n", qPrintable(guard.FailureText()));
        report(QString::fromUtf8(kClaimFailedText).arg(guard.FailureText()));
        return false;
    }
    return true;
}

int CBurnApp::Run(int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kiln"));

    // Declared before the dialog and so destroyed after it: the dialog's destructor waits for the
    // burn thread, which has therefore ended before the guard goes.
    CSingleInstance guard(QString::fromLatin1(kInstanceKey));
    const bool mine = TakeInstance(guard, [](const QString& text) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kBurnDialogTemplate.caption), text);
    });
    // A cancelled wait is no error: the exit code is 1 only when the guard has a failure text.
    if (!mine)
        return guard.FailureText().isEmpty() ? 0 : 1;

    // The "Logs" folder's failure messages may come from the burn worker: they are shown on
    // the user-interface thread, without holding the worker up.
    CLogHome::SetReporter([](const QString& text, const QString& caption) {
        // Text and caption are captured by value, since the box opens after the reporting call has
        // returned.
        QMetaObject::invokeMethod(
            qApp, [text, caption] { QMessageBox::critical(nullptr, caption, text); }, Qt::QueuedConnection);
    });

    CBurnDialog dialog;
    dialog.SetStepHook(stepHook_);
    QObject::connect(&guard, &CSingleInstance::activationRequested, &dialog, &CBurnDialog::BringToFront);
    dialog.exec();
    // The reporter posts to qApp, which is destroyed when this function returns.
    CLogHome::SetReporter(nullptr);
    return 0;
}
