// A snapshot saved through "Save as" over an earlier one when the disk is full, or into a folder
// that was renamed or removed while the dialog was open: a message says the picture was not saved,
// the earlier file stays as it was, and the next snapshot, with the fault gone, is saved.
#include "SnapshotWindowFixture.h"
#include "StorageFaults.h"

namespace {

// Less than either picture takes.
constexpr rlim_t kRoom = 16 * 1024;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using SnapshotFaultTest = SnapshotWindowFixture;

TEST_P(SnapshotFaultTest, ASnapshotThatCannotBeWrittenIsSaidSoAndTheEarlierFileStays) {
    PlayAndPause();
    DoubleClickDivision();
    ASSERT_TRUE(WaitFor([&] { return SnapshotEnabled(); }));
    ASSERT_TRUE(WaitFor([&] { return Spread(FromImage(Division())) > 40; }));
    Pump(300);

    const struct {
        const char* what;
        StorageFault fault;
        const char* file;
    } kCases[] = {
        {"disk full, BMP", StorageFault::DiskFull, "snap.bmp"},
        {"disk full, JPEG", StorageFault::DiskFull, "snap.jpg"},
        {"folder renamed, BMP", StorageFault::FolderRenamed, "snap.bmp"},
        {"folder removed, JPEG", StorageFault::FolderRemoved, "snap.jpg"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(saving).filePath(QString::fromLatin1(c.file));
        if (!QFile::exists(path))
            SaveSnapshotAs(path);
        const QByteArray before = Bytes(path);
        ASSERT_FALSE(before.isEmpty());
        shown.clear();
        FolderFault fault(c.fault, saving, kRoom);
        ASSERT_TRUE(fault.Inflict());
        SubmitSnapshotAs(path);
        ASSERT_TRUE(WaitFor([&] { return !shown.empty(); })) << "no message";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].toStdString(), "Failed to save image");
        const QString kept = fault.KeptPath(path);
        if (!kept.isEmpty()) {
            EXPECT_EQ(Bytes(kept), before);
            EXPECT_FALSE(QFile::exists(kept + QStringLiteral(".tmp")));
        }
        fault.Heal();
    }

    // With room again, the next snapshot is saved.
    shown.clear();
    const QString jpeg = QDir(saving).filePath(QStringLiteral("after.jpg"));
    SaveSnapshotAs(jpeg);
    const Rgb decoded = DecodeJpeg(jpeg);
    EXPECT_EQ(decoded.width, 704);
    EXPECT_EQ(decoded.height, 480);
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(OneDisplay, SnapshotFaultTest, ::testing::Values(DisplayMode::DirectDraw),
                         [](const ::testing::TestParamInfo<DisplayMode>&) { return std::string("Yuv"); });

} // namespace
