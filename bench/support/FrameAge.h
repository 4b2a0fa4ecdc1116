#pragma once
// The age of a frame when its pixels land in the display's composition image, counted from its
// arrival in the SDK: the moment the SDK queued it decoded, the same moment DvrStats counts its
// ages from.
//
// Two taps, both outside the frame path's code. The program is linked with
// -Wl,--wrap=dvrGetFrame: the wrapper reads the handle's DvrStats age sum around each call, so the
// difference is that frame's age at dvrGetFrame, and notes its arrival under (handle, camera,
// stream, sequence). The display's draw observer looks the drawn frame up by the same key when its
// pixels are in the composition. Both run only while the probe is installed.

#include <cstdint>
#include <vector>

namespace bench {

struct FrameAgeWindow {
    std::vector<double> agesMs;   // one per frame that reached the composition, first drawing only
    std::uint64_t taken = 0;      // video frames the connection threads took with dvrGetFrame
    std::uint64_t takenShown = 0; // of which cameras shown in a division
    std::uint64_t drawn = 0;      // distinct frames drawn
    std::uint64_t drawnAgain = 0; // drawings of a frame already drawn (a packet posted twice)
    std::uint64_t unknown = 0;    // drawings of a frame the wrapper did not see taken
};

class FrameAgeProbe {
public:
    // Sets the display's draw observer and arms the wrapper. Call before the display starts.
    static void Install();
    // Which cameras of a handle show in a division (every camera of every handle by default).
    static void SetShown(int handle, std::uint16_t cameraMask);
    // Starts and ends a measuring window; frames taken before Begin are not counted.
    static void Begin();
    static FrameAgeWindow End();
    // The threads that took frames (the connection threads), by thread id.
    static std::vector<int> TakerThreads();
};

} // namespace bench
