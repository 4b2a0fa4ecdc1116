// Snapshots of a stored search frame: the standard size, the stamps, the BMP file to the byte, the
// JPEG that libjpeg-turbo decodes back to the picture, the file types, a failed save that keeps the
// earlier file, and a disc destination that is staged for the burner.
#include "backup/Snapshot.h"
#include "app/ProgramFolder.h"
#include "backup/DiscHandOff.h"
#include "backup/SnapshotCommands.h"
#include "controls/CMessageBox.h"
#include "volumes/Volumes.h"

#include "PictureFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Top half (the first field) red, bottom half blue, as the RGB display's stores hold a frame:
// B, G, R bytes, bottom row first.
std::unique_ptr<SharedFramePacket> BgrFrame(int width, int height) {
    // Clearing every byte first leaves the header fields that are not set below at zero.
    auto p = std::make_unique<SharedFramePacket>();
    std::memset(p.get(), 0, sizeof *p);
    p->slot = 0;
    p->header.width = std::uint16_t(width);
    p->header.height = std::uint16_t(height);
    p->header.time = {2024, 0, 3, 7, 9, 5, 0, 0, 7, {}};
    for (int row = 0; row < height; ++row) {
        const bool upper = row < height / 2; // picture row, top first
        // Rows are packed without padding and the top one is written last: at 704x480, row 0
        // starts at byte 479 * 704 * 3.
        std::uint8_t* out = p->picture + std::size_t(height - 1 - row) * width * 3;
        for (int x = 0; x < width; ++x) {
            // Blue comes first in a pixel, so the upper rows hold 0, 0, 255 (red) and the lower
            // ones 255, 0, 0 (blue).
            out[3 * x] = upper ? 0 : 255;
            out[3 * x + 1] = 0;
            out[3 * x + 2] = upper ? 255 : 0;
        }
    }
    return p;
}

// A grey planar 4:2:0 frame as the YUV display's stores hold it.
std::unique_ptr<SharedFramePacket> YuvFrame(int width, int height, std::uint8_t luma) {
    auto p = std::make_unique<SharedFramePacket>();
    std::memset(p.get(), 0, sizeof *p);
    p->header.width = std::uint16_t(width);
    p->header.height = std::uint16_t(height);
    // The luma plane takes one byte a pixel and the two chroma planes together half of that: 84480
    // and 42240 bytes for 352x240. Chroma of 128 is neutral, so the luma alone decides the grey.
    const std::size_t y = std::size_t(width) * height;
    std::memset(p->picture, luma, y);
    std::memset(p->picture + y, 128, y / 2);
    return p;
}

// Pixel (x, y), top-left origin, of a stamped picture (stored bottom row first).
const std::uint8_t* At(const SnapshotPicture& p, int x, int y) {
    // Row y counts from the top, but the bytes start with the bottom row: at 704x480, pixel (350,
    // 60) lies in stored row 419. There is no range check, so callers keep x and y inside the
    // picture, and the pointer is good only as long as the picture's bytes are.
    return p.bgr.data() + (std::size_t(p.height - 1 - y) * p.width + x) * 3;
}

// Only pure white counts. A blended pixel at the edge of a letter is neither white nor black for
// the counts below.
bool IsWhite(const std::uint8_t* px) {
    return px[0] == 255 && px[1] == 255 && px[2] == 255;
}
bool IsBlack(const std::uint8_t* px) {
    return px[0] == 0 && px[1] == 0 && px[2] == 0;
}

struct Count {
    int white = 0, black = 0;
};
// Counts the pure white and pure black pixels of a rectangle. The part that lies outside the
// picture is cut off first, because At would read past the bytes there.
Count CountIn(const SnapshotPicture& p, int left, int top, int width, int height) {
    Count c;
    for (int y = std::max(top, 0); y < std::min(top + height, p.height); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, p.width); ++x) {
            c.white += IsWhite(At(p, x, y)) ? 1 : 0;
            c.black += IsBlack(At(p, x, y)) ? 1 : 0;
        }
    return c;
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        CMessageBox::SetResponderForTests([this](const QString& text, const QString& caption) {
            asked << caption + QLatin1Char(':') + text;
            return QMessageBox::Ok;
        });
    }
    // The responder holds a pointer to this fixture and must be gone before the fixture is. The
    // resets run for every test, also for those that set nothing.
    void TearDown() override {
        CMessageBox::SetResponderForTests({});
        Volumes::DeclareOpticalForTests(QString());
        DiscHandOff::SetBurnerForTests(QString());
        ProgramFolder::SetForTests(QString());
    }
    QString PathOf(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QStringList asked;
};

TEST_F(SnapshotTest, A704x480FrameIsStampedWhiteOnBlackAndSavedAsTheBmpItIs) {
    const auto frame = BgrFrame(704, 480);
    const auto picture =
        Snapshot::Take(*frame, true, QStringLiteral("Camera 3"), QStringLiteral("Server:North"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 704);
    ASSERT_EQ(picture->height, 480);
    // The first field fills the picture: red all the way down, away from the stamps.
    for (int y : {60, 240, 400}) {
        // Rows 240 and 400 lie in the frame's blue half. They are red in the result only if the
        // upper half was stretched over the whole height.
        const std::uint8_t* px = At(*picture, 350, y);
        EXPECT_TRUE(px[0] == 0 && px[1] == 0 && px[2] == 255) << y;
    }
    // Each stamp is white letters in a black outline at its place; the picture between is bare.
    const int font = Snapshot::FontHeight(704);
    EXPECT_EQ(font, 25);
    // Where a stamp is looked for. With a font of 25, the date's cell covers rows 425 to 451 and
    // the recorder's rows 452 to 478, so neither count takes in pixels of the other.
    struct Place {
        const char* stamp;
        int left, top, width;
    };
    for (const Place& p :
         {Place{"camera", 6, 0, 150}, Place{"resolution", 704 - 100, 0, 100},
          Place{"date", 6, 480 - 2 * font - 5, 260}, Place{"recorder", 6, 480 - font - 3, 200}}) {
        const Count c = CountIn(*picture, p.left, p.top, p.width, font + 2);
        // The picture behind the stamps is pure red, which counts as neither white nor black, so
        // whatever is counted here was drawn by the stamps. A lower bound is enough; the exact
        // numbers hang on the shapes of the letters.
        EXPECT_GT(c.white, 20) << p.stamp;
        EXPECT_GT(c.black, 20) << p.stamp;
    }
    // Columns 200 to 499 and rows 150 to 299 touch none of the four places, so a single counted
    // pixel would be a stray one.
    const Count middle = CountIn(*picture, 200, 150, 300, 150);
    EXPECT_EQ(middle.white + middle.black, 0);

    const QString path = PathOf("shot.bmp");
    QString failure;
    ASSERT_TRUE(Snapshot::SaveSnapshotBmp(*picture, path, &failure)) << failure.toStdString();
    const QByteArray file = ReadAll(path);
    // A row takes 704 * 3 = 2112 bytes, already a multiple of four, so the file is 54 + 2112 * 480
    // = 1013814 bytes.
    ASSERT_EQ(file.size(), 1013814);
    EXPECT_EQ(file.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(file, 2), 1013814u);
    EXPECT_EQ(U32(file, 10), 54u);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(U32(file, 18), 704u);
    EXPECT_EQ(U32(file, 22), 480u);
    // Two 16-bit fields read as one number: 1 plane in the low half and 24 bits a pixel in the
    // high half.
    EXPECT_EQ(U32(file, 26), 1u | (24u << 16));
    for (int at = 30; at < 54; at += 4)
        EXPECT_EQ(U32(file, at), 0u) << at;
    // Rows bottom first, exactly the stamped picture's.
    EXPECT_EQ(0, std::memcmp(file.constData() + 54, picture->bgr.data(), picture->bgr.size()));
}

TEST_F(SnapshotTest, TheJpegDecodesToTheSamePicture) {
    const auto frame = BgrFrame(704, 480);
    const auto picture =
        Snapshot::Take(*frame, true, QStringLiteral("Camera 3"), QStringLiteral("Server:North"));
    ASSERT_TRUE(picture);
    const QString path = PathOf("shot.JPG");
    QString failure;
    ASSERT_TRUE(Snapshot::SaveSnapshotJpeg(*picture, 100, path, &failure)) << failure.toStdString();
    const Rgb d = DecodeJpeg(path);
    ASSERT_EQ(d.width, 704);
    ASSERT_EQ(d.height, 480);
    // JPEG loses detail even at quality 100, above all around the sharp letters, so the mean
    // difference per colour value is judged and not each byte. The limit of 3 is far below what a
    // mix-up of red and blue would give: 255, 0 and 255 on a red pixel, a mean of 170.
    double error = 0;
    // The decoded bytes run R, G, B from the top row, the picture's B, G, R from the bottom row.
    // At turns the rows round and 2 - c the colours, so c = 0 compares red with red.
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < 3; ++c)
                error += std::abs(int(d.bytes[(std::size_t(y) * d.width + x) * 3 + c]) -
                                  int(At(*picture, x, y)[2 - c]));
    EXPECT_LT(error / (704.0 * 480 * 3), 3.0);
}

TEST_F(SnapshotTest, SizesOutsideTheStandardOnesKeepTheirSizeAndRowsArePadded) {
    struct Case {
        int width, height;
        bool bgr;
        int wantWidth, wantHeight, wantFont;
    };
    // Frames 704 wide with a single field's rows come out at twice the height, 240 as 480 and 288
    // as 576. The other sizes stay as they are.
    const Case cases[] = {
        {352, 240, false, 352, 240, 16}, // the YUV display's stores
        {704, 240, true, 704, 480, 25},  {704, 288, false, 704, 576, 25},
        {350, 240, true, 350, 240, 16}, // 1050 bytes a row: padded to 1052 in the file
        {150, 100, true, 150, 100, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto frame = c.bgr ? BgrFrame(c.width, c.height) : YuvFrame(c.width, c.height, 126);
        const auto picture = Snapshot::Take(*frame, c.bgr, QStringLiteral("C"), QStringLiteral("Server:S"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.wantWidth);
        EXPECT_EQ(picture->height, c.wantHeight);
        EXPECT_EQ(Snapshot::FontHeight(c.wantWidth), c.wantFont);
        // The camera stamp stays within its text cell below row 2.
        EXPECT_EQ(CountIn(*picture, 0, c.wantFont + 4, picture->width / 2, c.wantFont).white, 0);
        // Rounds a row up to a multiple of four: 1050 gives 1053 / 4 = 263, times 4 = 1052, while
        // 2112 stays 2112.
        const int rowSize = (c.wantWidth * 3 + 3) / 4 * 4;
        const std::vector<std::uint8_t> bmp = Snapshot::BmpBytes(*picture);
        // The size has to be right before the loop below indexes into the bytes, hence a fatal
        // check.
        ASSERT_EQ(bmp.size(), std::size_t(54 + rowSize * c.wantHeight));
        // Padding must be zero. At a width of 350 that is bytes 1050 and 1051 of each row; at 352
        // and 704 the inner loop has nothing to visit.
        for (int row = 0; row < c.wantHeight; ++row)
            for (int pad = c.wantWidth * 3; pad < rowSize; ++pad)
                ASSERT_EQ(bmp[54 + std::size_t(row) * rowSize + pad], 0);
    }
    // A grey frame of the YUV display stays grey: (126 - 16) x 1.164 = 128.
    const auto grey = Snapshot::Take(*YuvFrame(352, 240, 126), false, QString(), QString());
    ASSERT_TRUE(grey);
    const std::uint8_t* px = At(*grey, 176, 120);
    EXPECT_TRUE(px[0] == 128 && px[1] == 128 && px[2] == 128);
}

TEST_F(SnapshotTest, SizesFromTheNetworkBeyondTheLargestPictureAreRefused) {
    // One pixel too wide, one row too high, an empty width, and the largest values the 16-bit
    // header fields can hold. The last would need over 12 thousand million bytes as a BGR picture,
    // more than a 32-bit size can express.
    for (auto [w, h] :
         {std::pair{705, 480}, std::pair{704, 577}, std::pair{0, 240}, std::pair{65535, 65535}}) {
        // The header is changed only after a small frame was built, so the announced size no
        // longer matches the pixels that were filled in. Take has to refuse on the header alone,
        // in both pixel layouts.
        auto frame = BgrFrame(16, 16);
        frame->header.width = std::uint16_t(w);
        frame->header.height = std::uint16_t(h);
        EXPECT_FALSE(Snapshot::Take(*frame, true, QString(), QString())) << w << "x" << h;
        EXPECT_FALSE(Snapshot::Take(*frame, false, QString(), QString())) << w << "x" << h;
    }
}

TEST_F(SnapshotTest, TheFileTypeGoesByTheExtensionInAnyCase) {
    QWidget window;
    SharedState state;
    SnapshotCommands commands(state, &window, {});
    const auto picture = Snapshot::Take(*BgrFrame(352, 240), true, QStringLiteral("C"), QStringLiteral("S"));
    ASSERT_TRUE(picture);
    struct Case {
        const char* name;
        bool saved;
        const char* magic;
    };
    // The first bytes of the file show which writer ran: "BM" for a bitmap, FF D8 for a JPEG.
    for (const Case& c :
         {Case{"a.bmp", true, "BM"}, Case{"b.BMP", true, "BM"}, Case{"c.jpg", true, "\xFF\xD8"},
          Case{"d.Jpg", true, "\xFF\xD8"}, Case{"e.png", false, ""}}) {
        SCOPED_TRACE(c.name);
        // Messages are judged case by case: a successful save says nothing, and a refused one
        // gives exactly one message.
        asked.clear();
        EXPECT_EQ(commands.SaveTo(*picture, PathOf(c.name)), c.saved);
        EXPECT_TRUE(ReadAll(PathOf(c.name)).startsWith(QByteArray(c.magic)));
        EXPECT_EQ(asked, c.saved ? QStringList()
                                 : QStringList{QStringLiteral("Error:Wrong file type has been selected.")});
    }
}

TEST_F(SnapshotTest, AFailedSaveKeepsTheEarlierFileAndSaysSo) {
    const QString path = PathOf("kept.bmp");
    {
        // The inner scope closes the file, so "earlier" is on the disk before the first save is
        // tried.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    // The temporary file beside the target cannot be made: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".tmp")));
    const auto picture = Snapshot::Take(*BgrFrame(352, 240), true, QString(), QString());
    ASSERT_TRUE(picture);
    // Both writers meet the same blocked path. Each must report the failure and leave the old
    // content in place.
    for (bool jpeg : {false, true}) {
        QString failure;
        EXPECT_FALSE(jpeg ? Snapshot::SaveSnapshotJpeg(*picture, 100, path, &failure)
                          : Snapshot::SaveSnapshotBmp(*picture, path, &failure));
        EXPECT_EQ(failure, QStringLiteral("Failed to save image"));
        EXPECT_EQ(ReadAll(path), QByteArray("earlier"));
    }
    // Too little room is the volume check's text.
    Volumes::DeclareFreeBytesForTests(dir.path(), 1000);
    QString failure;
    // A new name keeps the folder made above out of the way, so only the room can stop this save:
    // the bitmap needs 54 + 1056 * 240 = 253494 bytes and 1000 are declared free.
    EXPECT_FALSE(Snapshot::SaveSnapshotBmp(*picture, PathOf("small.bmp"), &failure));
    EXPECT_EQ(failure, QStringLiteral("Not enough space."));
    // TearDown does not undo the declared free space, so it is undone here. Only non-fatal checks
    // stand between the two calls; a fatal one would leave the test early and carry the shortage
    // into later tests.
    Volumes::DeclareFreeBytesForTests(QString(), 0);
}

TEST_F(SnapshotTest, ADiscDestinationIsStagedAndHandedToTheBurner) {
    QTemporaryDir program, disc;
    ProgramFolder::SetForTests(program.path());
    Volumes::DeclareOpticalForTests(disc.path());
    const QString started = QDir(program.path()).filePath(QStringLiteral("burner-started"));
    const QString burner = QDir(program.path()).filePath(QStringLiteral("burner.sh"));
    {
        QFile script(burner);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(started).toUtf8());
        // Without the owner's execute right the system would refuse to start the script.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    DiscHandOff::SetBurnerForTests(burner);

    QWidget window;
    SharedState state;
    SnapshotCommands commands(state, &window, {});
    const auto picture = Snapshot::Take(*BgrFrame(704, 480), true, QStringLiteral("C"), QStringLiteral("S"));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(commands.SaveTo(*picture, QDir(disc.path()).filePath(QStringLiteral("door.bmp"))));

    // Nothing on the disc itself; the file waits in a staging folder that the job names.
    EXPECT_FALSE(QFile::exists(QDir(disc.path()).filePath(QStringLiteral("door.bmp"))));
    // The name of the folder made for the job is not known here, so the staging root is searched
    // through all its levels for the file.
    QDirIterator staged(DiscHandOff::StagingRoot(), {QStringLiteral("door.bmp")}, QDir::Files,
                        QDirIterator::Subdirectories);
    ASSERT_TRUE(staged.hasNext());
    const QString file = staged.next();
    EXPECT_EQ(ReadAll(file).size(), 1013814);
    const QByteArray job = ReadAll(QDir(program.path()).filePath(QStringLiteral("cdlist.dat")));
    EXPECT_TRUE(job.contains("Snapshot_Backup\\"));
    // The job file holds the folder as raw bytes, so the path is brought into the file system's
    // encoding before it is looked for.
    EXPECT_TRUE(job.contains(QFile::encodeName(QFileInfo(file).absolutePath())));
    // The burner is a separate process and may finish after SaveTo returns. The wait ends as soon
    // as the marker appears, after about two seconds at the latest.
    for (int i = 0; i < 100 && !QFile::exists(started); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(started));

    // A refused file type stages nothing and starts no burner.
    QFile::remove(started);
    EXPECT_FALSE(commands.SaveTo(*picture, QDir(disc.path()).filePath(QStringLiteral("door.gif"))));
    // A burner started by mistake gets time to leave its marker; checking at once could miss it.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(started));
}

} // namespace
