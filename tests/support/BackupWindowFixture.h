#pragma once
// The main window logged in to a real ubo-recorder on loopback, driven the way the operator makes
// backups: the "Live Backup" and "Backup" buttons, the backup dialog's boxes and OK, the progress
// windows' Stop and Close, and the texts and message boxes that come of it.
#include "BackupTemplates.h"
#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "SearchSteps.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/ProgramFolder.h"
#include "backup/BackupCommands.h"
#include "backup/CBackupProgressDialog.h"
#include "backup/CDialogLiveSaving.h"
#include "backup/CDlgBackup.h"
#include "backup/DiscHandOff.h"
#include "controls/CMessageBox.h"
#include "search/CTimeSearchDlg.h"
#include "search/DayLog.h"
#include "search/SearchView.h"
#include "search/TimeBarModel.h"
#include "settings/LocalSettings.h"
#include "ubo/recorder/RecorderProcess.h"
#include "volumes/Volumes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class BackupWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start(RecorderArgs())) << recorder.log();
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        output = QDir(folder.path()).filePath(QStringLiteral("Videos"));
        QDir().mkpath(output);
        ASSERT_TRUE(SeedServerList({{"Loopback", recorder.port()}}, keyring));
        CMessageBox::SetResponderForTests([this](const QString& text, const QString& caption) {
            shown.push_back(text);
            captions.push_back(caption);
            return answer;
        });
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
        Volumes::DeclareOpticalForTests(QString());
        DiscHandOff::SetBurnerForTests(QString());
    }

    // How the recorder is started: a 4-camera recorder unless a suite needs more of it.
    virtual std::vector<std::string> RecorderArgs() const { return {"--model", "2"}; }

    // The window with the saving folder in its local settings, not yet logged in.
    void StartWindow(const QString& savingFolder) {
        LocalSettings settings = DefaultLocalSettings();
        SetSavingFolder(settings, savingFolder);
        QDir().mkpath(ProgramFolder::Configuration());
        ASSERT_TRUE(SaveLocalSettings(LocalSettingsPath(ProgramFolder::Configuration()), settings));
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
    }

    // The window with the saving folder of its local settings, logged in to the recorder and
    // showing its first live pictures.
    void StartConnected(const QString& savingFolder) {
        StartWindow(savingFolder);
        if (HasFatalFailure())
            return;
        dialog->ConnectSlot(0);
        const RecorderEntry* entry = state.recorders[0].load();
        ASSERT_TRUE(WaitFor([&] { return entry->connected == 1 && state.Mode() == ViewMode::Live; }));
        ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); })) << "no live picture";
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }
    BackupCommands& Backups() const { return *dialog->Backups(); }

    // The backup dialog the button opened: the cameras ticked (1 to 16), the sound, then OK.
    void FillBackupDialog(std::initializer_list<int> cameras, bool audio) {
        ASSERT_TRUE(
            WaitFor([&] { return Backups().BackupDialog() && Backups().BackupDialog()->isVisible(); }));
        CDlgBackup* backup = Backups().BackupDialog();
        for (int camera : cameras)
            backup->Get<QCheckBox>(IDC_BACKUP_CAMERA1 + camera - 1)->click();
        if (audio)
            backup->Get<QCheckBox>(IDC_BACKUP_AUDIO)->click();
    }
    void PressBackupOk() { Backups().BackupDialog()->Get<QAbstractButton>(IDC_BACKUP_OK)->click(); }

    // "Live Backup" with these cameras; true once the window says it saves.
    bool StartLiveBackup(std::initializer_list<int> cameras, bool audio) {
        dialog->OnCommand(IDC_LIVE_SAVING);
        FillBackupDialog(cameras, audio);
        PressBackupOk();
        return WaitFor([&] { return Backups().LiveWindow() && Backups().LiveWindow()->IsSaving(); });
    }
    QString LiveText() const { return Backups().LiveWindow() ? Backups().LiveWindow()->Text() : QString(); }
    // What the live backup window's text box shows (its lines end with "\n").
    QString LiveShown() const {
        auto* box =
            Backups().LiveWindow() ? Backups().LiveWindow()->Get<QTextEdit>(IDC_LIVE_SAVING_TEXT) : nullptr;
        return box ? box->toPlainText() : QString();
    }
    void PressLive(int id) { Backups().LiveWindow()->Get<QAbstractButton>(id)->click(); }

    // Search, with the recorder's time in the picker and the day's recordings in the time bar.
    void EnterSearch() { ASSERT_TRUE(EnterSearchMode(*dialog, state)) << "no day map"; }
    // A recorded stretch that cameras 1 and 3 both cover, a minute into a quarter hour whose
    // neighbours are recorded too, on one of the last days before the recorder's today; read from
    // the recorder's log by a connection of the test's own. Invalid when there is none.
    QDateTime RecordedByBoth() {
        dvrSocketStartUp();
        const int h = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000);
        if (h < 0)
            return QDateTime();
        _sDVR_DTIME now{};
        dvrGetCurrentDTime(h, &now);
        const std::int32_t zone[2] = {now.zoneA, now.zoneB};
        const QDate today(now.year, now.month, now.day);
        QDateTime found;
        for (int back = 1; back <= 4 && !found.isValid(); ++back) {
            const QDate day = today.addDays(-back);
            DayMapBytes map{};
            if (!ReadDayMap(day, zone, 4, RecorderLog(h), map))
                continue;
            TimeBarModel bar;
            bar.SetCameraCount(4);
            bar.ApplyDayMap(map.data(), 4);
            for (int q = 1; q < 95 && !found.isValid(); ++q) {
                bool both = true;
                for (int camera : {0, 2})
                    for (int n : {q - 1, q, q + 1})
                        both = both && bar.IsQuarterMarked(camera, n);
                if (both)
                    found = QDateTime(day, QTime(q / 4, (q % 4) * 15 + 1));
            }
        }
        dvrClose(h);
        dvrSocketCleanUp();
        return found;
    }
    // "Backup" in Search with cameras 1 and 3 over [from, to].
    bool StartSearchBackup(const QDateTime& from, const QDateTime& to) {
        dialog->OnCommand(IDC_BACKUP);
        FillBackupDialog({1, 3}, false);
        CDlgBackup* backup = Backups().BackupDialog();
        backup->Get<QDateTimeEdit>(IDC_BACKUP_START_DATE)->setDate(from.date());
        backup->Get<QDateTimeEdit>(IDC_BACKUP_START_TIME)->setTime(from.time());
        backup->Get<QDateTimeEdit>(IDC_BACKUP_END_DATE)->setDate(to.date());
        backup->Get<QDateTimeEdit>(IDC_BACKUP_END_TIME)->setTime(to.time());
        PressBackupOk();
        return WaitFor([&] { return Backups().ProgressWindow() != nullptr; });
    }
    QString ProgressText() const {
        return Backups().ProgressWindow() ? Backups().ProgressWindow()->Text() : QString();
    }
    QString ProgressShown() const {
        auto* box = Backups().ProgressWindow() ? Backups().ProgressWindow()->Get<QTextEdit>(IDC_PROGRESS_TEXT)
                                               : nullptr;
        return box ? box->toPlainText() : QString();
    }
    void CloseProgress() {
        Backups().ProgressWindow()->Get<QAbstractButton>(IDCANCEL)->click();
        ASSERT_TRUE(WaitFor([&] { return Backups().ProgressWindow() == nullptr; }));
    }

    static QStringList AviFiles(const QString& in) {
        QStringList files;
        for (const QString& name : QDir(in).entryList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name))
            files << QDir(in).filePath(name);
        return files;
    }
    static std::string Std(const QString& s) { return s.toStdString(); }

    ubo::recorder::RecorderProcess recorder;
    QTemporaryDir folder;
    QString output;
    SharedState state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
    std::vector<QString> shown;
    std::vector<QString> captions;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};
