/*
 * Turns a received video frame into a labelled picture and saves it as BMP or JPEG. Take does the
 * first half: it converts the frame to packed B, G, R rows, brings it to a standard size and draws
 * the labels. The row order changes on the way: conversion and scaling work top row first, while
 * Stamp leaves the bottom row first, which is what both save methods expect. Saving asks for room
 * on the volume first and then writes through the atomic file helper. The functions share no state
 * beyond the picture handed along.
 */
#include "backup/Snapshot.h"

#include "backup/CheckDrive.h"
#include "display/OsdText.h"
#include "files/AtomicFile.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

namespace {
constexpr int kMaxWidth = 704;
constexpr int kMaxHeight = 576;
// The 14-byte file header plus the 40-byte info header.
constexpr int kBmpHeaderBytes = 54;
// Room a JPEG of the largest picture at quality 100 needs, about.
constexpr qint64 kJpegMinimumFree = 110000;
const QString kFailedToSave = QStringLiteral("Failed to save image");

int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

// Rows in memory are packed without padding; only the BMP file pads them, through BmpRowSize.
std::size_t RowBytes(int width) {
    return std::size_t(width) * 3;
}

// Rounds the row up to a multiple of four bytes, as BMP requires. A width of 5 needs 15 bytes and
// takes 16; a width of 704 needs 2112 and gets no padding.
std::uint32_t BmpRowSize(int width) {
    return ((std::uint32_t(width) * 24 + 31) / 32) * 4;
}

// Low byte first whatever the processor's own order, as BMP wants it: 704 is written as C0 02.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Rows end for end, in place.
void Flip(SnapshotPicture& p) {
    const std::size_t row = RowBytes(p.width);
    std::vector<std::uint8_t> scratch(row);
    // With an odd height the two indexes meet at the middle row, which stays where it is.
    for (int top = 0, bottom = p.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = p.bgr.data() + std::size_t(top) * row;
        std::uint8_t* b = p.bgr.data() + std::size_t(bottom) * row;
        std::memcpy(scratch.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, scratch.data(), row);
    }
}

QFont StampFont(int cellHeight) {
    // The recorder-era request names the height of the character cell; Qt names the em.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    // Without smoothing the text has hard edges, so only the pen's plain black and white reach the
    // picture.
    font.setStyleStrategy(QFont::NoAntialias);
    int pixels = cellHeight;
    // Starts at the cell height and goes down a pixel at a time until the font's full height,
    // ascent and descent together, fits the cell. It ends at 1 even if nothing fits.
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= cellHeight)
            break;
    }
    font.setPixelSize(pixels);
    return font;
}

// The manager must stay the first member: the library hands back a pointer to it, and
// JpegErrorExit casts that to the whole structure to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The library's own handler ends the process; this one returns to the caller instead.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Keeps the library's warnings and trace messages off the error output.
void JpegSilent(j_common_ptr, int) {}

// Codes top-down R, G, B rows to the file. No object with a destructor lives in this frame, so the
// error handler's jump back into it skips nothing.
bool WriteJpeg(std::FILE* file, const std::uint8_t* rgb, int width, int height, int quality) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegSilent;
    // Must be set before the first library call that can fail, since JpegErrorExit jumps here. The
    // destroy call then frees what the library had allocated.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before. They also reset the
    // quality tables, so the quality is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    // The library advances next_scanline itself with each row written, so the loop needs no
    // counter of its own.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(info.next_scanline) * RowBytes(width));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out what is still buffered, so it can fail like the calls before it and must come
    // before the destroy.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// CheckDrive's verdict on the folder of the path: empty when there is room.
QString RoomFor(const QString& path, qint64 bytes) {
    // Trimming turns the one-space answer into an empty string. Any other answer stays as text,
    // which the save methods pass on as the reason.
    return CheckDrive(QFileInfo(path).absolutePath(), bytes, 0).trimmed();
}
} // namespace

SnapshotStamps Snapshot::StampsFor(const _sDVR_FRAME_HEADER& header, const QString& cameraTitle,
                                   const QString& recorderLabel) {
    SnapshotStamps s;
    s.camera = cameraTitle;
    // The size is the frame's own, not that of the saved picture: a 704x240 frame is labelled
    // 704x240 although it is saved 480 rows high.
    s.resolution = QStringLiteral("%1x%2").arg(header.width).arg(header.height);
    if (header.width > 0 && header.height > 0)
        s.date =
            QString::asprintf("%02d-%02d-%04d %02d:%02d:%02d", header.time.day, header.time.month,
                              header.time.year, header.time.hour, header.time.minute, header.time.second);
    s.recorder = recorderLabel;
    return s;
}

// Gives a top-down picture for both kinds of input, or nothing when the size is refused. With
// bgrBottomUp the packet holds finished B, G, R rows that only need turning over; otherwise it
// holds separate brightness and colour planes.
std::optional<SnapshotPicture> Snapshot::WorkingPicture(const SharedFramePacket& packet, bool bgrBottomUp) {
    const int w = packet.header.width;
    const int h = packet.header.height;
    // The size comes from the network: nothing is read beyond the largest picture the store holds.
    if (w < 1 || h < 1 || w > kMaxWidth || h > kMaxHeight)
        return std::nullopt;
    // Colour is stored at half the width and half the height, so the plane arithmetic below works
    // only for even sizes.
    if (!bgrBottomUp && (w % 2 != 0 || h % 2 != 0))
        return std::nullopt;
    SnapshotPicture p;
    p.width = w;
    p.height = h;
    // At most 704 x 576 x 3, or 1,216,512 bytes.
    p.bgr.resize(RowBytes(w) * h);
    if (bgrBottomUp) {
        std::memcpy(p.bgr.data(), packet.picture, p.bgr.size());
        Flip(p);
        return p;
    }
    const std::uint8_t* yPlane = packet.picture;
    // The brightness plane takes w*h bytes and each colour plane a quarter of that. At 704x576 the
    // second plane starts at 405,504 and the third at 506,880.
    const std::uint8_t* uPlane = yPlane + std::size_t(w) * h;
    const std::uint8_t* vPlane = yPlane + std::size_t(w) * h * 5 / 4;
    const int chromaWidth = w / 2;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = p.bgr.data() + std::size_t(y) * RowBytes(w);
        for (int x = 0; x < w; ++x) {
            // Video levels run from 16 to 235, and this stretches them to the full range: with
            // neutral colour, 16 gives 0 and 235 gives 254. Colour can push a result outside 0 to
            // 255, hence the clamps.
            const double Y = 1.164 * (yPlane[std::size_t(y) * w + x] - 16);
            // One colour sample serves a block of two by two pixels, so both coordinates are
            // halved.
            const int U = uPlane[std::size_t(y / 2) * chromaWidth + x / 2] - 128;
            const int V = vPlane[std::size_t(y / 2) * chromaWidth + x / 2] - 128;
            out[3 * x + 0] = std::uint8_t(Clamp255(static_cast<int>(Y + 2.018 * U)));
            out[3 * x + 1] = std::uint8_t(Clamp255(static_cast<int>(Y - 0.813 * V - 0.391 * U)));
            out[3 * x + 2] = std::uint8_t(Clamp255(static_cast<int>(Y + 1.596 * V)));
        }
    }
    return p;
}

// Doubles the rows of a half-height picture, so that 704x240 becomes 704x480 and 704x288 becomes
// 704x576. Pictures of another width or height are left as they are.
void Snapshot::ToStandardSize(SnapshotPicture& p) {
    if (p.width != 704)
        return;
    int used = 0, target = 0;
    if (p.height == 480 || p.height == 240)
        used = 240, target = 480;
    else if (p.height == 576 || p.height == 288)
        used = 288, target = 576;
    else
        return;
    const int w = p.width, W = p.width;
    std::vector<std::uint8_t> out(RowBytes(W) * target);
    const std::size_t row = RowBytes(w);
    for (int y = 0; y < target; ++y) {
        // The source row as a fraction: going from 240 to 480 rows, row 1 falls at 0.5 and is an
        // even mix of source rows 0 and 1.
        const double sy = double(y) * used / target;
        const int y0 = static_cast<int>(sy);
        // The last source row has none below it and is blended with itself, so the read stays
        // inside the rows in use.
        const int y1 = y0 == used - 1 ? y0 : y0 + 1;
        const double fy = sy - y0;
        for (int x = 0; x < W; ++x) {
            // The width does not change, so sx equals x and fx is 0: only the vertical blend has
            // an effect.
            const double sx = double(x) * w / W;
            const int x0 = static_cast<int>(sx);
            const int x1 = x0 == w - 1 ? x0 : x0 + 1;
            const double fx = sx - x0;
            for (int c = 0; c < 3; ++c) {
                const int a = p.bgr[std::size_t(y0) * row + 3 * x0 + c];
                const int b = p.bgr[std::size_t(y0) * row + 3 * x1 + c];
                const int d = p.bgr[std::size_t(y1) * row + 3 * x0 + c];
                const int e = p.bgr[std::size_t(y1) * row + 3 * x1 + c];
                const int top = Clamp255(static_cast<int>(a + (b - a) * fx));
                const int bottom = Clamp255(static_cast<int>(d + (e - d) * fx));
                out[std::size_t(y) * RowBytes(W) + 3 * x + c] =
                    std::uint8_t(Clamp255(static_cast<int>(top + (bottom - top) * fy)));
            }
        }
    }
    // Height and pixels must change together, since later code works out its offsets into bgr from
    // the height.
    p.height = target;
    p.bgr = std::move(out);
}

// The limits are inclusive: a width of 352 gives 16 and 704 gives 25.
int Snapshot::FontHeight(int width) {
    if (width <= 200)
        return 12;
    if (width <= 500)
        return 16;
    if (width <= 700)
        return 20;
    return 25;
}

// Expects the top row first and leaves the bottom row first. A second call on the same picture
// would therefore draw its labels upside down relative to the image.
void Snapshot::Stamp(SnapshotPicture& p, const SnapshotStamps& stamps) {
    // The painter needs a Qt image, so the pixels are copied into 32-bit form here and back
    // afterwards.
    QImage image(p.width, p.height, QImage::Format_RGB32);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* in = p.bgr.data() + std::size_t(y) * RowBytes(p.width);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < p.width; ++x)
            out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
    }
    {
        // The block ends the painter's life before the pixels are read back.
        const int size = FontHeight(p.width);
        const QFont font = StampFont(size);
        const QFontMetrics metrics(font);
        QPainter painter(&image);
        painter.setFont(font);
        const auto draw = [&](const QString& text, int x, int y) {
            if (text.isEmpty())
                return;
            // drawText places the baseline, so adding the ascent makes y the top of the text.
            const QPoint at(x, y + metrics.ascent());
            painter.setPen(Qt::black);
            // Four black copies, each a pixel off, form an outline that keeps the white text
            // readable on a bright picture.
            for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
                painter.drawText(at + offset, text);
            painter.setPen(Qt::white);
            painter.drawText(at, text);
        };
        draw(stamps.camera, 8, 2);
        // Measured with the same font so that the text ends 5 pixels from the right edge.
        draw(stamps.resolution, p.width - metrics.horizontalAdvance(stamps.resolution) - 5, 2);
        // The two lower lines are placed up from the bottom edge: in a 704x576 picture with size
        // 25, the date starts at row 522 and the recorder's label at 549.
        draw(stamps.date, 8, p.height - 2 * size - 4);
        draw(stamps.recorder, 8, p.height - size - 2);
    }
    // Read back bottom row first, as the files want it.
    for (int y = 0; y < p.height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(p.height - 1 - y));
        std::uint8_t* out = p.bgr.data() + std::size_t(y) * RowBytes(p.width);
        for (int x = 0; x < p.width; ++x) {
            out[3 * x] = std::uint8_t(qBlue(in[x]));
            out[3 * x + 1] = std::uint8_t(qGreen(in[x]));
            out[3 * x + 2] = std::uint8_t(qRed(in[x]));
        }
    }
}

std::optional<SnapshotPicture> Snapshot::Take(const SharedFramePacket& packet, bool bgrBottomUp,
                                              const QString& cameraTitle, const QString& recorderLabel) {
    std::optional<SnapshotPicture> picture = WorkingPicture(packet, bgrBottomUp);
    if (!picture)
        return std::nullopt;
    const SnapshotStamps stamps = StampsFor(packet.header, cameraTitle, recorderLabel);
    // Scaling comes before stamping so that the letters are not stretched with the rows.
    ToStandardSize(*picture);
    Stamp(*picture, stamps);
    return picture;
}

// For 704x576 this is 54 + 2112 x 576, or 1,216,566 bytes.
std::uint32_t Snapshot::BmpFileSize(int width, int height) {
    return kBmpHeaderBytes + BmpRowSize(width) * std::uint32_t(height);
}

std::vector<std::uint8_t> Snapshot::BmpBytes(const SnapshotPicture& p) {
    const std::uint32_t rowSize = BmpRowSize(p.width);
    // Filled with zeros, so the row padding and the header fields not set below need no writing.
    std::vector<std::uint8_t> bytes(BmpFileSize(p.width, p.height), 0);
    std::uint8_t* h = bytes.data();
    h[0] = 'B', h[1] = 'M';
    Put32(h + 2, BmpFileSize(p.width, p.height));
    Put32(h + 10, kBmpHeaderBytes);
    Put32(h + 14, 40);
    Put32(h + 18, std::uint32_t(p.width));
    // A positive height tells readers that the bottom row comes first, which matches the order
    // Stamp leaves.
    Put32(h + 22, std::uint32_t(p.height));
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    // Compression, image size, resolutions and colours stay 0.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(h + kBmpHeaderBytes + std::size_t(y) * rowSize,
                    p.bgr.data() + std::size_t(y) * RowBytes(p.width), RowBytes(p.width));
    return bytes;
}

bool Snapshot::SaveSnapshotBmp(const SnapshotPicture& picture, const QString& path, QString* failure) {
    // Built before the room is tested, because its exact size is the space asked for.
    const std::vector<std::uint8_t> bytes = BmpBytes(picture);
    if (const QString room = RoomFor(path, qint64(bytes.size())); !room.isEmpty()) {
        if (failure)
            *failure = room;
        return false;
    }
    const bool written = WriteFileAtomically(
        path, [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); });
    if (!written && failure)
        *failure = kFailedToSave;
    return written;
}

bool Snapshot::SaveSnapshotJpeg(const SnapshotPicture& picture, int quality, const QString& path,
                                QString* failure) {
    // The size of a JPEG is known only after coding, so a fixed amount is asked for.
    if (const QString room = RoomFor(path, kJpegMinimumFree); !room.isEmpty()) {
        if (failure)
            *failure = room;
        return false;
    }
    // Top row first, red first.
    std::vector<std::uint8_t> rgb(picture.bgr.size());
    const std::size_t row = RowBytes(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        // Undoes the bottom-up order: output row 0 is taken from input row height - 1.
        const std::uint8_t* in = picture.bgr.data() + std::size_t(picture.height - 1 - y) * row;
        std::uint8_t* out = rgb.data() + std::size_t(y) * row;
        for (int x = 0; x < picture.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    // A coding error comes back as false from WriteJpeg, so it is reported in the same way as a
    // failed write.
    const bool written = WriteFileAtomically(
        path, [&](std::FILE* f) { return WriteJpeg(f, rgb.data(), picture.width, picture.height, quality); });
    if (!written && failure)
        *failure = kFailedToSave;
    return written;
}
