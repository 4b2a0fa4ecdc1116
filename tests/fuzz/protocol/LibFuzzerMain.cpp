/*
 * Passes each libFuzzer input straight to fuzzProtocol, which returns 0 for any input.
 */
#include "ProtocolFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzProtocol(data, size);
}
