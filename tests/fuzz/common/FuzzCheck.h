#pragma once
// What the fuzz targets share: a check that stops the run on a broken promise of a reader (the
// fuzzer keeps the input, the replay test fails), and a cursor over the input's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#define FUZZ_CHECK(condition, what)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, what);                                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// Takes values off the front of the input; past its end every value is 0 and every span empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t U16() {
        const std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | U8() << 8);
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | static_cast<std::uint32_t>(U16()) << 16;
    }
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        n = n < Left() ? n : Left();
        std::span<const std::uint8_t> out(m_data + m_at, n);
        m_at += n;
        return out;
    }
    std::span<const std::uint8_t> Rest() { return Bytes(Left()); }
    std::size_t Left() const { return m_size - m_at; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Writes the bytes as the whole content of a file; false when it could not.
inline bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
