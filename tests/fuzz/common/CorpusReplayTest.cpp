// Every build runs each fuzz target over its corpus and over a fixed set of mutations of it, so
// the inputs the fuzzer once found (and the regressions kept there) are tried by the ordinary
// compiler and the sanitizer builds alike. The test is named after its target (UBO_FUZZ_SUITE).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<std::uint8_t>> ReadCorpus() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(UBO_FUZZ_CORPUS))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::uint8_t>> seeds;
    for (const fs::path& p : files) {
        std::ifstream f(p, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return seeds;
}

void RunTarget(const std::vector<std::uint8_t>& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

} // namespace

TEST(UBO_FUZZ_SUITE, EveryInputAndItsMutationsAreReadSafely) {
    if (LLVMFuzzerInitialize) {
        int argc = 0;
        char** argv = nullptr;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const auto seeds = ReadCorpus();
    ASSERT_GE(seeds.size(), 5u) << "corpus " << UBO_FUZZ_CORPUS;
    std::uint32_t rng = 12345;
    auto next = [&] { return rng = rng * 1103515245u + 12345u; };
    for (const auto& seed : seeds) {
        RunTarget(seed);
        for (int m = 0; m < UBO_FUZZ_MUTATIONS; ++m) {
            std::vector<std::uint8_t> v = seed;
            switch (next() % 5) {
            case 0: // a few bytes changed
                for (int k = 0; k < 3 && !v.empty(); ++k)
                    v[(next() >> 8) % v.size()] ^= static_cast<std::uint8_t>(next() >> 16);
                break;
            case 1: // cut short
                v.resize(v.empty() ? 0 : (next() >> 8) % v.size());
                break;
            case 2: // a run of extreme bytes: large counts and lengths, missing terminators
                if (!v.empty()) {
                    const std::size_t at = (next() >> 8) % v.size();
                    const std::uint8_t fill = (next() >> 16) & 1 ? 0xFF : 0x00;
                    std::fill(v.begin() + at, v.begin() + std::min(v.size(), at + 1 + (next() >> 8) % 64),
                              fill);
                }
                break;
            case 3: // bytes put in
                v.insert(v.begin() + (v.empty() ? 0 : (next() >> 8) % v.size()), 1 + (next() >> 8) % 16,
                         static_cast<std::uint8_t>(next() >> 16));
                break;
            default: { // another input after it
                const auto& other = seeds[(next() >> 8) % seeds.size()];
                v.insert(v.end(), other.begin(), other.end());
                break;
            }
            }
            RunTarget(v);
        }
    }
}
