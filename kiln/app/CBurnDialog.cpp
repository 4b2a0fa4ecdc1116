#include "CBurnDialog.h"

#include "BurnJournal.h"
#include "DescriptionFiles.h"
#include "DiscJobFile.h"
#include "IsoBurnBackend.h"
#include "KilnFolder.h"
#include "KilnMessage.h"
#include "KilnTemplates.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

namespace {
constexpr QSize kBurnWindowSize(465, 217);
} // namespace

// Runs the burn procedure; lives on the user-interface thread, runs on its own.
class CBurnDialog::BurnWorker : public QThread {
public:
    BurnWorker(std::unique_ptr<BurnBackend> backend, BurnUi& ui, KilnRegistry& registry, BurnJobList& jobs,
               std::atomic<bool>& abortFlag, BurnProcedure::Options options)
        : backend_(std::move(backend)), ui_(ui), registry_(registry), jobs_(jobs), abortFlag_(abortFlag),
          options_(std::move(options)) {}

    // Written by run() before the thread ends; read after finished().
    BurnProcedure::Outcome outcome = BurnProcedure::Outcome::Ended;

protected:
    void run() override {
        BurnProcedure procedure(*backend_, ui_, registry_, jobs_, abortFlag_, options_);
        outcome = procedure.Run(kDiscJobLabel);
        backend_.reset();
    }

private:
    std::unique_ptr<BurnBackend> backend_;
    BurnUi& ui_;
    KilnRegistry& registry_;
    BurnJobList& jobs_;
    std::atomic<bool>& abortFlag_;
    BurnProcedure::Options options_;
};

CBurnDialog::CBurnDialog(QWidget* parent)
    : QDialog(parent), config_(KilnConfig::Load(KilnConfig::IniPath())), registry_(KilnConfig::IniPath()),
      ui_(this) {
    setWindowTitle(QString::fromUtf8(kBurnDialogTemplate.caption));
    // Caption without a system menu or close button; shown in the task bar. Top-most from the
    // start: changing the flags of a shown window would hide it, and hiding ends a modal run.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // Started by the client, the window must not take the focus from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowIcon(KilnArtwork::MainIcon());
    setFixedSize(TemplateBuilder::DialogSize(kBurnDialogTemplate));

    controls_ = TemplateBuilder().Build(kBurnDialogTemplate, this);
    log_ = controls_.Get<QTextEdit>(IDC_LOG);
    progress_ = controls_.Get<QProgressBar>(IDC_PROGRESS);
    ok_ = controls_.Get<QPushButton>(IDOK_BUTTON);
    abort_ = controls_.Get<QPushButton>(IDC_ABORT);
    log_->setLineWrapMode(QTextEdit::NoWrap);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    progress_->setTextVisible(false);
    progress_->setValue(0);
    connect(ok_, &QPushButton::clicked, this, &CBurnDialog::OnOk);
    connect(abort_, &QPushButton::clicked, this, &CBurnDialog::OnAbort);

    backendFactory_ = [](const KilnConfig& config) -> std::unique_ptr<BurnBackend> {
        return std::make_unique<IsoBurnBackend>(config.fileDrives, config.capacityMb);
    };
    QCoreApplication::postEvent(this, new KilnMessage(WM_START_BURN));
}

CBurnDialog::~CBurnDialog() {
    // Cooperative end: the worker sees the abort flag, and any question it asks is answered.
    abortFlag_ = true;
    ui_.Close();
    if (worker_)
        worker_->wait();
    if (burnLog_)
        std::fclose(burnLog_);
}

bool CBurnDialog::event(QEvent* e) {
    if (e->type() == KilnMessage::EventType()) {
        if (static_cast<KilnMessage*>(e)->Id() == WM_START_BURN)
            OnStartBurn();
        return true;
    }
    return QDialog::event(e);
}

void CBurnDialog::OnStartBurn() {
    // Left open, and empty, until the program ends.
    if (!burnLog_)
        burnLog_ = std::fopen("burnlog.txt", "w+b");

    std::uint32_t word0 = 0, word4 = 0;
    std::string label;
    const QDir folder(KilnFolder::Path());
    const std::string jobFile = QFile::encodeName(folder.filePath(kDiscJobFileName)).toStdString();
    if (ReadDiscJobs(jobFile, word0, word4, label, jobs_) == kDiscJobMissing)
        registry_.AbortReset();
    if (word4 != 0)
        return; // idle until OK

    BurnProcedure::Options options;
    options.workFolder = [this]() -> std::string {
        if (!workFolder_)
            workFolder_ =
                std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kiln-XXXXXX")));
        return workFolder_->isValid() ? QFile::encodeName(workFolder_->path()).toStdString() : std::string();
    };
    options.recorderBackupFolder = config_.recorderBackupFolder;
    options.endWaitMs = endWaitMs_;
    options.journalPath = QFile::encodeName(folder.filePath(kBurnJournalFileName)).toStdString();
    options.stepReached = stepHook_;
    worker_ =
        std::make_unique<BurnWorker>(backendFactory_(config_), ui_, registry_, jobs_, abortFlag_, options);
    connect(worker_.get(), &QThread::finished, this, &CBurnDialog::OnBurnFinished);
    worker_->start();
}

void CBurnDialog::OnBurnFinished() {
    // finished() comes just before the thread is done; it ends at once after it.
    worker_->wait();
    switch (worker_->outcome) {
    case BurnProcedure::Outcome::Success:
        burnSucceeded_ = true;
        OnOk();
        break;
    case BurnProcedure::Outcome::Ended:
        done(QDialog::Rejected);
        break;
    case BurnProcedure::Outcome::Idle:
        SetButtons(false, true);
        break;
    }
}

bool CBurnDialog::Burning() const {
    return worker_ && worker_->isRunning();
}

void CBurnDialog::OnOk() {
    if (Burning())
        return;
    RecorderCleanUp(registry_);
    // The job's records are gone with the burnt files: the journal of its session has nothing
    // left to finish. (An OK after a burn that did not run leaves it for the next start.)
    if (burnSucceeded_)
        RemoveBurnJournal(
            QFile::encodeName(QDir(KilnFolder::Path()).filePath(kBurnJournalFileName)).toStdString());
    registry_.AbortReset();
    done(QDialog::Accepted);
}

void CBurnDialog::OnAbort() {
    registry_.AbortReset();
    abortFlag_ = true;
}

void CBurnDialog::reject() {}

void CBurnDialog::closeEvent(QCloseEvent* e) {
    // The window has no close button; a close from elsewhere is refused while a burn runs.
    if (Burning())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void CBurnDialog::AppendLog(const QString& text) {
    QString all = log_->toPlainText();
    if (!all.isEmpty())
        all += QLatin1Char('\n');
    all += text;
    log_->setPlainText(all);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void CBurnDialog::ClearLog() {
    log_->clear();
}

QString CBurnDialog::LogText() const {
    return log_->toPlainText();
}

void CBurnDialog::SetProgressRange(int low, int high) {
    progress_->setRange(low, high);
}

void CBurnDialog::SetProgress(int position) {
    progress_->setValue(position);
}

void CBurnDialog::SetButtons(bool abortEnabled, bool okEnabled) {
    abort_->setEnabled(abortEnabled);
    ok_->setEnabled(okEnabled);
}

void CBurnDialog::ShowBurnWindow() {
    const QRect screen =
        (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // 465 x 217 pixels with the frame, as far as the frame is known.
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(kBurnWindowSize - (isVisible() ? frame : QSize()));
    move(screen.topLeft());
    show();
}

void CBurnDialog::BringToFront() {
    show();
    raise();
    activateWindow();
}

bool CBurnDialog::AskRetry(const QString& text) {
    if (promptResponder_)
        return promptResponder_(text);
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kBurnDialogTemplate.caption), text,
                    QMessageBox::Retry | QMessageBox::Cancel, this);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The box speaks the language its text is in.
    const QLocale::Language language = QLocale().language();
    if (language == QLocale::Spanish) {
        box.button(QMessageBox::Retry)->setText(QStringLiteral("Reintentar"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    }
    return box.exec() == QMessageBox::Retry;
}

void CBurnDialog::ShowMessage(const QString& text) {
    if (messageResponder_) {
        messageResponder_(text);
        return;
    }
    QMessageBox::information(this, QString::fromUtf8(kBurnDialogTemplate.caption), text);
}
