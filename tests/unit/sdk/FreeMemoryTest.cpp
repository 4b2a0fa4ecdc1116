// dvrFreeMemory frees only what the library handed out, once: a second free and a pointer the
// library never gave are refused without reading the memory behind them (AddressSanitizer would
// report any read of a freed block in the unit run).
#include "LiveBuffers.h"
#include "qvdvrsdk.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(FreeMemory, FreesAHandedOutBufferOnceAndRefusesEverythingElse) {
    auto* page = static_cast<_sDVR_LOG_BUFFER*>(std::calloc(1, sizeof(_sDVR_LOG_BUFFER)));
    ASSERT_NE(page, nullptr);
    qvdvr::registerBuffer(page);
    EXPECT_EQ(dvrFreeMemory(page), DVR_OK);
    EXPECT_EQ(dvrFreeMemory(page), DVR_ERR_INVALID_ARG); // the block is gone: never read

    // A block that carries a page's mark but was never the library's.
    _sDVR_LOG_BUFFER foreign{};
    foreign.magic = 0x474F4C44; // "DLOG"
    EXPECT_EQ(dvrFreeMemory(&foreign), DVR_ERR_INVALID_ARG);
    EXPECT_EQ(dvrFreeMemory(nullptr), DVR_ERR_INVALID_ARG);
}
