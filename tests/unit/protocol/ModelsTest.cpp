#include "ubo/protocol/Models.h"

#include <gtest/gtest.h>

using namespace ubo::proto;

namespace {

TEST(Models, EveryListedCodeAndItsNeighboursHaveTheirCameraCount) {
    struct Case {
        int model;
        int cameras;
    };
    // Every 4- and 8-camera code, then codes next to them, the recorder's default 5 and codes
    // outside the family, which all count as 16-camera recorders.
    const Case cases[] = {
        {2, 4},   {3, 4},   {13, 4},  {7, 8},   {8, 8},   {11, 8},  {17, 8},
        {0, 16},  {1, 16},  {4, 16},  {5, 16},  {6, 16},  {9, 16},  {10, 16},
        {12, 16}, {14, 16}, {16, 16}, {18, 16}, {99, 16}, {-1, 16}, {-13, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cameraCountForModel(c.model), c.cameras) << "model " << c.model;
}

} // namespace
