#pragma once
// What a PTZ camera sees: a scene three pictures wide and three high around the camera's own loop
// picture, looked at through a window that the head's pan and tilt move and its zoom narrows, blurred
// as far as the focus is off. At the head's home (all zero) the window is exactly the loop picture, so
// a camera that was never moved sends its loop unchanged.

#include "ubo/recorder/PtzHead.h"
#include "ubo/recorder/SyntheticVideo.h"

#include <cstdint>
#include <vector>

namespace ubo::recorder {

// The still part of the scene, planar 4:2:0; the middle third is left for the loop picture.
struct PtzScene {
    LoopSpec shape; // the camera's loop, drawn in the middle
    int width = 0;  // three times the camera's picture
    int height = 0;
    std::vector<uint8_t> y, u, v;
};

PtzScene buildPtzScene(const LoopSpec& shape);

// True when the head points where its loop picture was drawn: the loop can be sent as it is.
bool isHome(const PtzPosition& p);

// Draws frame `index` of the camera as the head at `pos` sees it. Keeps its work buffers between
// frames; one renderer per stream.
class PtzRenderer {
public:
    void render(const PtzScene& scene, int index, const PtzPosition& pos, uint8_t* y, int yStride, uint8_t* u,
                uint8_t* v, int cStride);

private:
    void sample(const uint8_t* scenePlane, int sceneWidth, int sceneHeight, const uint8_t* tilePlane,
                int tileWidth, int tileHeight, double left, double top, double magnify, uint8_t* out,
                int outStride);

    std::vector<uint8_t> tile_;
    std::vector<int> columns_;
    std::vector<uint8_t> blur_;
};

} // namespace ubo::recorder
