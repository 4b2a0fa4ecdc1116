// Backups the operator's way against a real ubo-recorder on loopback: the "Live Backup" and
// "Backup" buttons, the backup dialog's boxes and OK, the progress windows' Stop and Close, and
// what comes of it: the texts shown, the message boxes, and AVI files that libavformat opens and
// decodes to their last picture.
#include "AviInspect.h"
#include "BackupWindowFixture.h"
#include "DiscJobFile.h"
#include "app/CMainStatusBar.h"
#include "connection/ConnectionMenus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr double kFrameRate = 25; // the recorder's PAL cameras

using BackupE2ETest = BackupWindowFixture;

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
        {"failure", "backup-fail", false, false,
         QStringLiteral("\r\nStopped...\r\nThe recorder ended the backup.\r\n"),
         QStringLiteral("Data backup unsuccessful.\nThe recorder ended the backup.")},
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
