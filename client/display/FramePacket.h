#pragma once

#include "qvdvrsdk.h"

#include <cstddef>
#include <cstdint>

// The largest picture that travels: 704 x 576 at three bytes a pixel (the RGB display's bottom-up
// BGR; the YUV display's planar 4:2:0 takes one and a half).
constexpr std::size_t kMaxPictureBytes = 704 * 576 * 3;

// The one process-wide frame on its way from a connection thread to the display: whoever writes
// or reads it holds the mutex of the display thread it is meant for (CDisplayThread::FrameMutex).
// A newer frame may overwrite it before the display handled the message of an earlier one; the
// display then draws the newer frame.
struct SharedFramePacket {
    std::int32_t handle;
    std::int32_t slot;
    _sDVR_FRAME_HEADER header;
    std::uint8_t picture[kMaxPictureBytes + DVR_AUDIO_FRAME_BYTES];
};
static_assert(sizeof(_sDVR_FRAME_HEADER) == 44);
static_assert(sizeof(SharedFramePacket) == 1224724);

SharedFramePacket& FramePacket();

// The picture of FramePacket()'s frame when the connection thread lent it from the recorder
// library instead of copying it into `picture` (the YUV display's frames: it scales them from where
// the decoder left them); empty (no planes) while `picture` holds the frame. Guarded like the packet.
_sDVR_PICTURE& FramePacketPicture();

// Copies a packet into a store of its own, the lent picture laid out in the store's bytes.
void CopyFramePacket(const SharedFramePacket& from, SharedFramePacket& to);
