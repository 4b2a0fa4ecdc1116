// Live and search backups whose disk fills up, or whose folder is removed or renamed, while they
// run: the window says the backup failed and claims no success, the files written before the fault
// play to where they stopped, and the next backup, with the fault gone, is whole.
#include "AviInspect.h"
#include "BackupWindowFixture.h"
#include "StorageFaults.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// Room for about a second of a camera's live pictures: the disk fills up early in the backup.
constexpr rlim_t kRoom = 96 * 1024;
// A file holds some pictures once it is this big; the folder goes then.
constexpr qint64 kSomePictures = 48 * 1024;

const QString kBackupFailed = QStringLiteral("Data backup unsuccessful.");

// What the operator is told of why the backup failed.
QString WhyFor(StorageFault fault) {
    return fault == StorageFault::DiskFull ? QStringLiteral("The disk is full.")
                                           : QStringLiteral("The saving folder was removed or renamed.");
}

class BackupFaultTest : public BackupWindowFixture {
protected:
    // Waits until one of the files in the folder has some pictures in it.
    bool SomePictures() const {
        return WaitFor([&] {
            for (const QString& file : AviFiles(output))
                if (QFileInfo(file).size() >= kSomePictures)
                    return true;
            return false;
        });
    }

    // Whether the file was closed whole: its checksum beside it, matching it.
    static bool Whole(const QString& file) {
        QFile sum(file + QStringLiteral(".sha256"));
        QFile avi(file);
        if (!sum.open(QIODevice::ReadOnly) || !avi.open(QIODevice::ReadOnly))
            return false;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&avi);
        return sum.readAll().startsWith(hash.result().toHex());
    }

    // What the fault left of the cameras' files: each one kept (with pictures, where the fault left
    // it) opens and every picture in it decodes, from the start to where it stopped, ending with a
    // whole picture. A file the fault cut gets no checksum, which would vouch for more than it
    // holds. Returns the cameras whose files are not whole.
    std::vector<int> ExpectKeptAndPlaying(const FolderFault& fault,
                                          std::initializer_list<int> cameras) const {
        std::vector<int> cut;
        const QStringList kept = fault.KeptIn().isEmpty() ? QStringList() : AviFiles(fault.KeptIn());
        for (int camera : cameras) {
            SCOPED_TRACE(camera);
            const QString suffix = QStringLiteral("_Camera_%1.avi").arg(camera);
            QString file;
            for (const QString& k : kept)
                if (k.endsWith(suffix) && QFileInfo(k).size() > 0)
                    file = k;
            if (file.isEmpty()) {
                cut.push_back(camera);
                continue;
            }
            SCOPED_TRACE(Std(file));
            const avi::AviFacts f = avi::inspect(Std(file));
            EXPECT_TRUE(f.opened);
            EXPECT_EQ(f.codec, AV_CODEC_ID_MPEG4);
            EXPECT_GT(f.videoPackets, 5);
            EXPECT_EQ(f.decoded, f.videoPackets);
            EXPECT_EQ(f.damaged, 0) << "a picture cut short at the end";
            EXPECT_TRUE(f.seeks);
            // The header says how long it is, as a player shows it.
            EXPECT_NEAR(f.duration, f.lastVideo, 0.5);
            if (!Whole(file)) {
                cut.push_back(camera);
                EXPECT_FALSE(QFile::exists(file + QStringLiteral(".sha256")));
            }
        }
        return cut;
    }
};

TEST_F(BackupFaultTest, LiveBackupStopsWithAFailureAndKeepsWhatItWrote) {
    StartConnected(output);
    for (const StorageFaultCase& c : kStorageFaults) {
        SCOPED_TRACE(c.what);
        FolderFault fault(c.fault, output, kRoom);
        if (fault.BeforeWriting()) {
            ASSERT_TRUE(fault.Inflict());
        }
        ASSERT_TRUE(StartLiveBackup({1, 3}, true)) << Std(LiveText());
        if (!fault.BeforeWriting()) {
            ASSERT_TRUE(SomePictures());
            ASSERT_TRUE(fault.Inflict());
        }
        // The backup ends by itself and says it failed; the operator can only close the window.
        ASSERT_TRUE(WaitFor([&] { return LiveText().contains(QStringLiteral("Backup fail!!!")); }))
            << Std(LiveText());
        EXPECT_TRUE(LiveText().contains(QStringLiteral("Stopped...")));
        EXPECT_TRUE(LiveShown().endsWith(QStringLiteral("Backup fail!!!\n") + WhyFor(c.fault)))
            << Std(LiveShown());
        EXPECT_FALSE(LiveText().contains(QStringLiteral(".....done"))) << Std(LiveText());
        EXPECT_FALSE(Backups().LiveWindow()->IsSaving());
        EXPECT_FALSE(ExpectKeptAndPlaying(fault, {1, 3}).empty()) << "the fault reached no file";
        fault.Heal();
        PressLive(IDC_LIVE_SAVING_CLOSE);
        ASSERT_TRUE(WaitFor([&] { return Backups().LiveWindow() == nullptr; }));
        for (const QString& file : AviFiles(output))
            QFile::remove(file);
    }

    // With room again, the next backup is whole.
    shown.clear();
    ASSERT_TRUE(StartLiveBackup({1, 3}, true)) << Std(LiveText());
    Pump(1500);
    PressLive(IDC_LIVE_SAVING_STOP);
    ASSERT_TRUE(WaitFor([&] { return LiveText().contains(QStringLiteral("Stopped...")); }));
    EXPECT_FALSE(LiveText().contains(QStringLiteral("fail"))) << Std(LiveText());
    const QStringList files = AviFiles(output);
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        const avi::AviFacts f = avi::inspect(Std(file));
        EXPECT_TRUE(f.opened);
        EXPECT_EQ(f.decoded, f.videoPackets);
        EXPECT_TRUE(Whole(file));
    }
    EXPECT_TRUE(shown.empty()) << Std(shown.front());
}

TEST_F(BackupFaultTest, SearchBackupStopsWithAFailureAndKeepsWhatItWrote) {
    StartConnected(output);
    EnterSearch();
    const QDateTime recorded = RecordedByBoth();
    if (!recorded.isValid())
        GTEST_SKIP() << "cameras 1 and 3 recorded no quarter hour together lately";
    for (const StorageFaultCase& c : kStorageFaults) {
        SCOPED_TRACE(c.what);
        shown.clear();
        captions.clear();
        FolderFault fault(c.fault, output, kRoom);
        if (fault.BeforeWriting()) {
            ASSERT_TRUE(fault.Inflict());
        }
        ASSERT_TRUE(StartSearchBackup(recorded.addSecs(-15 * 60), recorded.addSecs(15 * 60)));
        if (!fault.BeforeWriting()) {
            ASSERT_TRUE(SomePictures());
            ASSERT_TRUE(fault.Inflict());
        }
        ASSERT_TRUE(WaitFor([&] { return Backups().ProgressWindow()->IsCloseEnabled(); }))
            << Std(ProgressText());
        const QString text = ProgressText();
        ASSERT_EQ(shown.size(), 1u) << Std(text);
        EXPECT_EQ(shown[0], kBackupFailed + QStringLiteral("\n") + WhyFor(c.fault));
        EXPECT_EQ(captions[0], QStringLiteral("Backup Failed"));
        EXPECT_TRUE(ProgressShown().endsWith(QStringLiteral("\nStopped...\n") + WhyFor(c.fault) +
                                             QStringLiteral("\n")))
            << Std(ProgressShown());
        EXPECT_FALSE(text.contains(QStringLiteral("Backup successfully completed"))) << Std(text);
        // The recorder sends the cameras one after the other: the fault may find the first one
        // done, and the second one not yet begun.
        const std::vector<int> cut = ExpectKeptAndPlaying(fault, {1, 3});
        EXPECT_FALSE(cut.empty()) << "the fault reached no file";
        for (int camera : cut)
            EXPECT_FALSE(text.contains(QStringLiteral("Channel %1 backups successfully").arg(camera)))
                << Std(text);
        fault.Heal();
        CloseProgress();
        for (const QString& file : AviFiles(output))
            QFile::remove(file);
    }

    // With room again, the next backup is whole.
    shown.clear();
    ASSERT_TRUE(StartSearchBackup(recorded, recorded.addSecs(9)));
    ASSERT_TRUE(WaitFor([&] {
        return ProgressText().contains(QStringLiteral("Backup successfully completed..."));
    })) << Std(ProgressText());
    const QStringList files = AviFiles(output);
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        const avi::AviFacts f = avi::inspect(Std(file));
        EXPECT_TRUE(f.opened);
        EXPECT_EQ(f.decoded, f.videoPackets);
        EXPECT_TRUE(Whole(file));
    }
    EXPECT_TRUE(shown.empty()) << Std(shown.front());
    CloseProgress();
}

} // namespace
