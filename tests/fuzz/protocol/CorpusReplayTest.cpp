// Without libFuzzer, the fuzz target replays its seed corpus and a deterministic set of mutations
// of it, so the gcc build exercises the same code on every run.

#include "ProtocolFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

TEST(ProtocolFuzz, SeedCorpusAndItsMutationsDecodeSafely) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& e : fs::directory_iterator(UBO_PROTOCOL_CORPUS)) {
        std::ifstream f(e.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(seeds.size(), 10u);
    uint32_t rng = 12345;
    auto next = [&] { return rng = rng * 1103515245u + 12345u; };
    for (const auto& seed : seeds) {
        fuzzProtocol(seed.data(), seed.size());
        for (int m = 0; m < 200; ++m) {
            std::vector<uint8_t> v = seed;
            switch (next() % 4) {
            case 0: // flip bytes
                for (int k = 0; k < 3 && !v.empty(); ++k)
                    v[next() % v.size()] ^= static_cast<uint8_t>(next());
                break;
            case 1: // truncate
                v.resize(v.empty() ? 0 : next() % v.size());
                break;
            case 2: // large lengths and counts
                if (v.size() > 12)
                    v[8 + next() % 4] = 0xFF;
                if (v.size() > 14)
                    v[12 + next() % (v.size() - 12)] = 0xFF;
                break;
            default: { // two messages glued
                const auto& other = seeds[next() % seeds.size()];
                v.insert(v.end(), other.begin(), other.end());
                break;
            }
            }
            fuzzProtocol(v.data(), v.size());
        }
    }
}
