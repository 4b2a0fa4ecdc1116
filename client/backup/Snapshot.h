#pragma once

#include "display/FramePacket.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The still picture of a search division: the last frame of the division as the display stored it,
// brought to a standard size, stamped with four lines of text, and saved as a BMP or JPEG file.
// Plain functions over plain buffers; no window is needed.

// The four stamps, built when the snapshot is taken.
struct SnapshotStamps {
    QString camera;     // the camera's title, at (8, 2)
    QString resolution; // "%dx%d" of the frame as received, right-aligned 5 pixels from the edge
    QString date;       // "%02d-%02d-%04d %02d:%02d:%02d" of the frame, above the recorder line
    QString recorder;   // "Server:<recorder>", at the bottom
};

// A stamped picture: B, G, R bytes per pixel, rows packed without gaps, bottom row first.
struct SnapshotPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

namespace Snapshot {

// The texts of a frame: the resolution of the frame as received, its date (empty without a size).
SnapshotStamps StampsFor(const _sDVR_FRAME_HEADER& header, const QString& cameraTitle,
                         const QString& recorderLabel);

// The picture of a stored frame, top row first: `bgrBottomUp` for the RGB display's stores (B, G,
// R, bottom row first), else the YUV display's planar 4:2:0. Empty when the header's size is not a
// picture the stores can hold.
std::optional<SnapshotPicture> WorkingPicture(const SharedFramePacket& packet, bool bgrBottomUp);

// 704 x 480 and 704 x 240 frames become 704 x 480 from their first 240 rows, 704 x 576 and
// 704 x 288 become 704 x 576 from their first 288 rows (bilinear); others keep their size.
void ToStandardSize(SnapshotPicture& picture);

// The stamps' font height (the text cell) for a picture width.
int FontHeight(int width);

// Draws the stamps, white over a black outline one pixel around, into a top-down picture and
// turns it bottom row first.
void Stamp(SnapshotPicture& picture, const SnapshotStamps& stamps);

// All of the above: the stamped copy of a stored frame, or nothing.
std::optional<SnapshotPicture> Take(const SharedFramePacket& packet, bool bgrBottomUp,
                                    const QString& cameraTitle, const QString& recorderLabel);

// The BMP file's bytes of a stamped picture: 54 header bytes and the rows, each padded with zeros
// to a multiple of four bytes.
std::vector<std::uint8_t> BmpBytes(const SnapshotPicture& picture);
std::uint32_t BmpFileSize(int width, int height);

// Saves the picture. The file is written beside the path and renamed over it only once complete, so
// a failed save leaves an earlier file of that name as it was. False with the text to show
// (captioned "Snapshot") when the volume has too little room or the file could not be written.
bool SaveSnapshotBmp(const SnapshotPicture& picture, const QString& path, QString* failure);
bool SaveSnapshotJpeg(const SnapshotPicture& picture, int quality, const QString& path, QString* failure);

} // namespace Snapshot
