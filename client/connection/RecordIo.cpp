#include "connection/RecordIo.h"

#include <vector>

int zk_fread(void* buffer, std::size_t size, std::FILE* file, int complement) {
    if (std::fread(buffer, 1, size, file) != size)
        return 0;
    if (complement) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(~bytes[i]);
    }
    return 1;
}

int zk_fwrite(const void* buffer, std::size_t size, std::FILE* file, int complement) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::vector<unsigned char> copy(bytes, bytes + size);
    if (complement)
        for (unsigned char& b : copy)
            b = static_cast<unsigned char>(~b);
    return std::fwrite(copy.data(), 1, size, file) == size ? 1 : 0;
}
