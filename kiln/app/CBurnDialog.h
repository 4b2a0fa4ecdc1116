#pragma once
// kiln's window "Kiln": the log box, the progress bar (0 to 105), OK and Abort. It reads the job
// file when it starts, runs the burn on a worker thread so that the window, its log and Abort
// stay live, and ends itself when the burn is over.
//
// Everything here runs on the user-interface thread except BurnWorker::run. The abort flag is
// written here (Abort) and read by the worker.

#include "BurnBackend.h"
#include "BurnJobList.h"
#include "BurnProcedure.h"
#include "DialogBurnUi.h"
#include "KilnConfig.h"
#include "KilnRegistry.h"
#include "dialogs/TemplateBuilder.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

class QProgressBar;
class QPushButton;
class QTextEdit;

class CBurnDialog : public QDialog {
    Q_OBJECT
public:
    using BackendFactory = std::function<std::unique_ptr<BurnBackend>(const KilnConfig&)>;
    using PromptResponder = std::function<bool(const QString& text)>; // true = Retry
    using MessageResponder = std::function<void(const QString& text)>;

    explicit CBurnDialog(QWidget* parent = nullptr);
    ~CBurnDialog() override;

    // Seams for tests: the burning back end, the answers to the prompts, the message boxes, and
    // the pause between the burn and its result.
    void SetBackendFactory(BackendFactory factory) { backendFactory_ = std::move(factory); }
    void SetPromptResponder(PromptResponder responder) { promptResponder_ = std::move(responder); }
    void SetMessageResponder(MessageResponder responder) { messageResponder_ = std::move(responder); }
    void SetEndWait(int ms) { endWaitMs_ = ms; }
    void SetStepHook(BurnProcedure::StepHook hook) { stepHook_ = std::move(hook); }

    // Handlers, also posted to by the burn worker.
    void AppendLog(const QString& text);
    void ClearLog();
    void SetProgressRange(int low, int high);
    void SetProgress(int position);
    void SetButtons(bool abortEnabled, bool okEnabled);
    void ShowBurnWindow();
    bool AskRetry(const QString& text);
    void ShowMessage(const QString& text);
    // A second start asked this one to come to the front.
    void BringToFront();

    bool Burning() const;
    QString LogText() const;
    QProgressBar* Progress() const { return progress_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* AbortButton() const { return abort_; }

public slots:
    void reject() override; // Escape does not end the window

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void OnStartBurn();
    void OnOk();
    void OnAbort();
    void OnBurnFinished();

    BuiltDialog controls_;
    QTextEdit* log_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* abort_ = nullptr;

    KilnConfig config_;
    KilnRegistry registry_;
    BurnJobList jobs_;
    std::atomic<bool> abortFlag_{false};
    DialogBurnUi ui_;
    // Made by the burn worker when it first merges a description file; removed with the window,
    // after the worker has ended.
    std::unique_ptr<QTemporaryDir> workFolder_;
    std::FILE* burnLog_ = nullptr;
    int endWaitMs_ = 2000;
    BurnProcedure::StepHook stepHook_;
    // Set when the burn worker ended with the burn done: OK then ends its clean-up.
    bool burnSucceeded_ = false;

    BackendFactory backendFactory_;
    PromptResponder promptResponder_;
    MessageResponder messageResponder_;

    class BurnWorker;
    std::unique_ptr<BurnWorker> worker_;
};
