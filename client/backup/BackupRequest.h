#pragma once

#include "qvdvrsdk.h"

#include <array>
#include <cstdint>

// What the backup dialog fills: the recorder, the range (search backups only), the cameras and
// the sound. The live backup and the search backup each take a copy of their own, so a request
// the dialog fills again never changes one already on its way.
struct BackupRequest {
    static constexpr std::int32_t kNotIncluded = -1;

    std::uint32_t handle = 0;
    _sDVR_DTIME start{};
    _sDVR_DTIME end{};
    // Per camera index: the index itself when its box is ticked, kNotIncluded when not.
    std::array<std::int32_t, DVR_MAX_CAMERAS> cameras = Unticked();
    std::uint8_t includeAudio = 0;

    bool Includes(int camera) const {
        return camera >= 0 && camera < DVR_MAX_CAMERAS && cameras[camera] != kNotIncluded;
    }
    // The first ticked camera, -1 for none.
    int FirstIncluded() const {
        for (int camera = 0; camera < DVR_MAX_CAMERAS; ++camera)
            if (Includes(camera))
                return camera;
        return -1;
    }

private:
    static std::array<std::int32_t, DVR_MAX_CAMERAS> Unticked() {
        std::array<std::int32_t, DVR_MAX_CAMERAS> all;
        all.fill(kNotIncluded);
        return all;
    }
};
