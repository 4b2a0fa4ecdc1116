// Backups the operator's way against a real ubo-recorder on loopback: the "Live Backup" and
// "Backup" buttons, the backup dialog's boxes and OK, the progress windows' Stop and Close, and
// what comes of it: the texts shown, the message boxes, and AVI files that libavformat opens and
// decodes to their last picture.
#include "AviInspect.h"
#include "BackupTemplates.h"
#include "ClientTemplates.h"
#include "DiscJobFile.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CMainStatusBar.h"
#include "app/ProgramFolder.h"
#include "backup/BackupCommands.h"
#include "backup/CBackupProgressDialog.h"
#include "backup/CDialogLiveSaving.h"
#include "backup/CDlgBackup.h"
#include "backup/DiscHandOff.h"
#include "connection/ConnectionMenus.h"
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
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr double kFrameRate = 25; // the recorder's PAL cameras

class BackupE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start({"--model", "2"})) << recorder.log();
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

    // The window with the saving folder of its local settings, logged in to the recorder and
    // showing its first live pictures.
    void StartConnected(const QString& savingFolder) {
        LocalSettings settings = DefaultLocalSettings();
        SetSavingFolder(settings, savingFolder);
        QDir().mkpath(ProgramFolder::Configuration());
        ASSERT_TRUE(SaveLocalSettings(LocalSettingsPath(ProgramFolder::Configuration()), settings));
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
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
    void PressLive(int id) { Backups().LiveWindow()->Get<QAbstractButton>(id)->click(); }

    // Search, with the day's recordings in the time bar.
    void EnterSearch() {
        dialog->OnCommand(IDC_SEARCH_MODE);
        ASSERT_EQ(state.Mode(), ViewMode::Search);
        ASSERT_TRUE(WaitFor([&] { return dialog->Search()->Bar()->isEnabled(); })) << "no day map";
    }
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
    void CloseProgress() {
        Backups().ProgressWindow()->Get<QAbstractButton>(IDCANCEL)->click();
        ASSERT_TRUE(WaitFor([&] { return Backups().ProgressWindow() == nullptr; }));
    }

    QStringList AviFiles(const QString& in) const {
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

TEST_F(BackupE2ETest, LiveBackupOfCameras1And3WritesTheirTwoFilesUntilStop) {
    StartConnected(output);
    for (const bool audio : {false, true}) {
        SCOPED_TRACE(audio ? "with audio" : "without audio");
        for (const QString& file : AviFiles(output))
            QFile::remove(file);
        ASSERT_TRUE(StartLiveBackup({1, 3}, audio)) << Std(LiveText());
        QElapsedTimer ran;
        ran.start();
        EXPECT_TRUE(LiveText().endsWith(QStringLiteral("Saving...\r\n"))) << Std(LiveText());
        EXPECT_EQ(dialog->StatusBar()->PaneText(1),
                  QStringLiteral("Click Stop button to stop AVI recording."));
        Pump(3000);
        PressLive(IDC_LIVE_SAVING_STOP);
        const double seconds = ran.elapsed() / 1000.0;
        ASSERT_TRUE(WaitFor([&] { return LiveText().contains(QStringLiteral("Stopped...")); }))
            << Std(LiveText());

        // Exactly the two files the window lists as done, named after the recorder, its time and
        // the camera.
        const QStringList files = AviFiles(output);
        ASSERT_EQ(files.size(), 2) << Std(files.join(QLatin1Char(' ')));
        const QRegularExpression name(QStringLiteral("^Loopback_LV_\\d{14}_Camera_(\\d+)\\.avi$"));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(Std(files[i]));
            const auto match = name.match(QFileInfo(files[i]).fileName());
            ASSERT_TRUE(match.hasMatch());
            EXPECT_EQ(match.captured(1), i == 0 ? QStringLiteral("1") : QStringLiteral("3"));
            EXPECT_TRUE(LiveText().contains(files[i] + QStringLiteral(".....done \r\n"))) << Std(LiveText());
            const avi::AviFacts f = avi::inspect(Std(files[i]));
            ASSERT_TRUE(f.opened);
            EXPECT_EQ(f.codec, AV_CODEC_ID_MPEG4);
            EXPECT_EQ(f.width, 352);
            EXPECT_EQ(f.height, 288);
            EXPECT_NEAR(f.duration, seconds, 1.0);
            EXPECT_EQ(f.hasAudio, audio);
            EXPECT_GT(f.videoPackets, 0);
            EXPECT_EQ(f.decoded, f.videoPackets);
            EXPECT_TRUE(QFile::exists(files[i] + QStringLiteral(".sha256")));
        }
        PressLive(IDC_LIVE_SAVING_CLOSE);
        ASSERT_TRUE(WaitFor([&] { return Backups().LiveWindow() == nullptr; }));
        EXPECT_EQ(dialog->StatusBar()->PaneText(1),
                  QStringLiteral("Click Live Backup button to start AVI recording."));
    }
    EXPECT_TRUE(shown.empty()) << Std(shown.front());
}

// Disconnecting while a live backup runs asks first; No keeps it saving, Yes ends it with its
// files done.
TEST_F(BackupE2ETest, DisconnectDuringLiveBackupAsksFirst) {
    StartConnected(output);
    ASSERT_TRUE(StartLiveBackup({2}, false));
    Pump(1000);
    answer = QMessageBox::No;
    dialog->DisconnectSlot(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              QStringLiteral("As a result of this action Live Recording will be terminated. Proceed?"));
    Pump(500);
    EXPECT_TRUE(Backups().LiveWindow()->IsSaving());
    EXPECT_EQ(state.recorders[0].load()->connected, 1);

    answer = QMessageBox::Yes;
    dialog->DisconnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return LiveText().contains(QStringLiteral("Stopped...")); }))
        << Std(LiveText());
    ASSERT_TRUE(WaitFor([&] { return state.recorders[0].load()->connected == 0; }));
    const QStringList files = AviFiles(output);
    ASSERT_EQ(files.size(), 1);
    const avi::AviFacts f = avi::inspect(Std(files[0]));
    ASSERT_TRUE(f.opened);
    EXPECT_EQ(f.decoded, f.videoPackets);
}

// The recorder drops the connection in the middle of a live backup: the window says so, ends the
// backup, and the files written so far play.
TEST_F(BackupE2ETest, LiveBackupCutByABrokenConnectionLeavesPlayableFiles) {
    StartConnected(output);
    ASSERT_TRUE(StartLiveBackup({1, 3}, false));
    Pump(2000);
    ASSERT_EQ(recorder.control("restart"), "ok");
    ASSERT_TRUE(WaitFor([&] {
        return LiveText().contains(QStringLiteral("Stopped...")) || !Backups().LiveWindow();
    })) << Std(LiveText());
    EXPECT_TRUE(std::find(shown.begin(), shown.end(),
                          QStringLiteral("Data conversion to AVI format has been unsuccessful.")) !=
                shown.end());
    const QStringList files = AviFiles(output);
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        SCOPED_TRACE(Std(file));
        const avi::AviFacts f = avi::inspect(Std(file));
        ASSERT_TRUE(f.opened);
        EXPECT_GT(f.videoPackets, 0);
        EXPECT_EQ(f.decoded, f.videoPackets);
    }
}

// A recorded range of cameras 1 and 3: a file each from the range's first to its last second,
// and the per-camera lines.
TEST_F(BackupE2ETest, SearchBackupOfARecordedRange) {
    StartConnected(output);
    EnterSearch();
    const QDateTime from = RecordedByBoth();
    if (!from.isValid())
        GTEST_SKIP() << "cameras 1 and 3 recorded no quarter hour together lately";
    const QDateTime to = from.addSecs(9);
    ASSERT_TRUE(StartSearchBackup(from, to));
    ASSERT_TRUE(WaitFor([&] {
        return ProgressText().contains(QStringLiteral("Backup successfully completed..."));
    })) << Std(ProgressText());
    const QString text = ProgressText();
    EXPECT_TRUE(text.contains(QStringLiteral("Channel 1 backups successfully...\r\n"))) << Std(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Channel 3 backups successfully...\r\n"))) << Std(text);
    const QString stamp = from.toString(QStringLiteral("ddMMyyyyhhmmss")) + QLatin1Char('_') +
                          to.toString(QStringLiteral("ddMMyyyyhhmmss"));
    const QStringList files = AviFiles(output);
    ASSERT_EQ(files.size(), 2) << Std(text);
    for (int i = 0; i < 2; ++i) {
        const QString expected =
            QStringLiteral("Loopback_BACKUP_%1_Camera_%2.avi").arg(stamp).arg(i == 0 ? 1 : 3);
        EXPECT_EQ(QFileInfo(files[i]).fileName(), expected);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Loopback_BACKUP_"))) << Std(text);
        const avi::AviFacts f = avi::inspect(Std(files[i]));
        ASSERT_TRUE(f.opened);
        EXPECT_NEAR(f.firstVideo, 0.0, 2 / kFrameRate);
        EXPECT_NEAR(f.lastVideo, 10 - 1 / kFrameRate, 2 / kFrameRate);
        EXPECT_EQ(f.decoded, f.videoPackets);
    }
    EXPECT_FALSE(Backups().ProgressWindow()->IsStopEnabled());
    CloseProgress();
}

// How a search backup ends when it does not complete: no recordings in the range, the operator's
// Stop, the recorder's failure and a broken connection. Each shows its texts, and whatever
// files were written play.
TEST_F(BackupE2ETest, SearchBackupEndings) {
    struct Case {
        const char* what;
        const char* control; // recorder control command before the start
        bool empty;          // a range before the recorder's history
        bool longRange;      // long enough to press Stop in the middle
        QString text;        // in the progress window at the end
        QString box;         // a message box, if any
    };
    const Case kCases[] = {
        {"no data", nullptr, true, false, QStringLiteral("Channel 1 has no data record...\r\n"), QString()},
        {"stop", nullptr, false, true, QStringLiteral("\r\nStopped...\r\n"), QString()},
        {"failure", "backup-fail", false, false, QStringLiteral("\r\nStopped...\r\n"),
         QStringLiteral("Data backup unsuccessful.")},
        {"broken connection", "backup-break", false, true, QStringLiteral("Failed to backup."),
         QStringLiteral("Network error!")},
    };
    StartConnected(output);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (state.Mode() != ViewMode::Search)
            EnterSearch();
        shown.clear();
        for (const QString& file : AviFiles(output))
            QFile::remove(file);
        QDateTime from =
            c.empty ? QDateTime(QDate::currentDate().addDays(-300), QTime(10, 0)) : RecordedByBoth();
        if (!from.isValid())
            GTEST_SKIP() << "cameras 1 and 3 recorded no quarter hour together lately";
        if (c.longRange)
            from = from.addSecs(-15 * 60);
        const QDateTime to = from.addSecs(c.longRange ? 30 * 60 : 9);
        if (c.control) {
            ASSERT_EQ(recorder.control(c.control), "ok");
        }
        ASSERT_TRUE(StartSearchBackup(from, to));
        if (QString(c.what) == QLatin1String("stop")) {
            ASSERT_TRUE(Backups().ProgressWindow()->IsStopEnabled()) << Std(ProgressText());
            Backups().ProgressWindow()->Get<QAbstractButton>(IDC_PROGRESS_STOP)->click();
        }
        ASSERT_TRUE(WaitFor([&] {
            return Backups().ProgressWindow()->IsCloseEnabled() && ProgressText().contains(c.text);
        })) << Std(ProgressText());
        if (!c.box.isEmpty()) {
            EXPECT_TRUE(std::find(shown.begin(), shown.end(), c.box) != shown.end())
                << (shown.empty() ? std::string("no box") : Std(shown.front()));
        }
        for (const QString& file : AviFiles(output)) {
            SCOPED_TRACE(Std(file));
            const avi::AviFacts f = avi::inspect(Std(file));
            EXPECT_TRUE(f.opened);
            EXPECT_EQ(f.decoded, f.videoPackets);
        }
        if (c.empty) {
            EXPECT_TRUE(AviFiles(output).isEmpty());
        }
        CloseProgress();
        if (QString(c.what) == QLatin1String("broken connection")) {
            ASSERT_TRUE(WaitFor([&] { return state.recorders[0].load()->connected == 0; }));
        }
    }
}

// A backup to a disc drive goes into a staging folder of its own, the disc job names it and the
// burner starts once when the window closes; a second backup before the first was burnt keeps
// the first's job and files.
TEST_F(BackupE2ETest, OpticalDestinationStagesWritesTheJobAndStartsTheBurnerOnce) {
    const QString disc = QDir(folder.path()).filePath(QStringLiteral("disc"));
    QDir().mkpath(disc);
    Volumes::DeclareOpticalForTests(disc);
    const QString started = QDir(folder.path()).filePath(QStringLiteral("burner-started"));
    const QString burner = QDir(folder.path()).filePath(QStringLiteral("stand-in-kiln"));
    {
        QFile script(burner);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(started).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    DiscHandOff::SetBurnerForTests(burner);
    StartConnected(disc);

    const auto burnerStarts = [&] {
        QFile file(started);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    QStringList staging;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(StartLiveBackup({1}, false));
        Pump(1500);
        PressLive(IDC_LIVE_SAVING_STOP);
        ASSERT_TRUE(WaitFor([&] { return LiveText().contains(QStringLiteral("Stopped...")); }));
        EXPECT_EQ(burnerStarts(), run - 1) << "the burner starts when the window closes";
        PressLive(IDC_LIVE_SAVING_CLOSE);
        ASSERT_TRUE(WaitFor([&] { return burnerStarts() == run; }));
        Pump(300);
        EXPECT_EQ(burnerStarts(), run);

        // Nothing on the disc folder itself; the file waits in a staging folder of its own.
        EXPECT_TRUE(AviFiles(disc).isEmpty());
        QStringList folders = QDir(DiscHandOff::StagingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(folders.size(), run);
        for (const QString& f : folders)
            EXPECT_EQ(AviFiles(QDir(DiscHandOff::StagingRoot()).filePath(f)).size(), 1) << Std(f);

        // The job file lists every staging folder still waiting, with its disc folder.
        QFile job(QDir(ProgramFolder::Path()).filePath(QStringLiteral("cdlist.dat")));
        ASSERT_TRUE(job.open(QIODevice::ReadOnly));
        const QByteArray bytes = job.readAll();
        ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kDiscJobHeaderSize + run * kDiscJobRecordSize));
        for (int r = 0; r < run; ++r) {
            DiscJobRecordBytes record;
            std::memcpy(record.data(), bytes.constData() + kDiscJobHeaderSize + r * kDiscJobRecordSize,
                        record.size());
            const DiscJobRecord decoded = DecodeDiscJobRecord(record);
            EXPECT_EQ(decoded.discPath, "Live_Backup\\");
            EXPECT_EQ(decoded.deleteAfterBurn, 1);
            EXPECT_TRUE(DiscHandOff::HoldsFile(QString::fromStdString(decoded.sourcePath)))
                << decoded.sourcePath;
        }
    }
}

} // namespace
