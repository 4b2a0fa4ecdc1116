#include "ubo/recorder/SyntheticVideo.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ubo::recorder;
using ubo::proto::Codec;

namespace {

// A folder of its own under the test's temporary folder, emptied and removed afterwards.
class CacheDir {
public:
    CacheDir() {
        std::string tmpl = testing::TempDir() + "loop-cache-XXXXXX";
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~CacheDir() {
        for (const std::string& f : files())
            ::unlink(f.c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    out.push_back(path_ + "/" + e->d_name);
            closedir(d);
        }
        return out;
    }

private:
    std::string path_;
};

std::vector<char> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<long>(bytes.size()));
}

LoopSpec shape(Codec codec) {
    LoopSpec s;
    s.camera = 2;
    s.title = "Gate";
    s.frames = 6;
    s.codec = codec;
    return s;
}

// The NAL unit types of an Annex B stream, in order.
std::vector<int> nalTypes(const std::vector<uint8_t>& b) {
    std::vector<int> types;
    for (size_t i = 0; i + 3 < b.size(); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
            types.push_back(b[i + 3] & 0x1F);
            i += 3;
        }
    return types;
}

} // namespace

TEST(SyntheticVideo, EachCodecKeepsALoopOfItsOwnForTheSameShape) {
    CacheDir dir;
    ASSERT_FALSE(dir.path().empty());
    EncodedLoop mpeg4, h264;
    std::string error;
    ASSERT_TRUE(loadOrEncodeLoop(shape(Codec::Mpeg4), dir.path(), mpeg4, error)) << error;
    ASSERT_TRUE(loadOrEncodeLoop(shape(Codec::H264), dir.path(), h264, error)) << error;
    EXPECT_EQ(dir.files().size(), 2u);

    // Loaded back from the cache, each is still its own codec.
    for (const auto& [codec, encoded] : {std::pair{Codec::Mpeg4, &mpeg4}, std::pair{Codec::H264, &h264}}) {
        SCOPED_TRACE(static_cast<int>(codec));
        EncodedLoop cached;
        ASSERT_TRUE(loadOrEncodeLoop(shape(codec), dir.path(), cached, error)) << error;
        EXPECT_EQ(cached.codec, codec);
        EXPECT_EQ(cached.frames, encoded->frames);
    }

    // MPEG-4 Part 2: the key frame opens with a visual object sequence start code.
    ASSERT_EQ(mpeg4.frames.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(mpeg4.frames[0].begin(), mpeg4.frames[0].begin() + 4),
              (std::vector<uint8_t>{0, 0, 1, 0xB0}));
    // H.264: the key frame carries its parameter sets in-band ahead of an IDR slice, main profile;
    // the frames after it are plain slices.
    ASSERT_EQ(h264.frames.size(), 6u);
    const std::vector<int> key = nalTypes(h264.frames[0]);
    ASSERT_GE(key.size(), 3u);
    EXPECT_EQ(key[0], 7); // SPS
    EXPECT_EQ(key[1], 8); // PPS
    EXPECT_EQ(key.back(), 5);
    const size_t sps = 4; // 00 00 00 01, then the NAL header
    EXPECT_EQ(h264.frames[0][sps + 1], 77) << "profile_idc";
    for (size_t i = 1; i < h264.frames.size(); ++i)
        EXPECT_EQ(nalTypes(h264.frames[i]), std::vector<int>{1}) << "frame " << i;
}

TEST(SyntheticVideo, DamagedCacheFilesAreEncodedAgain) {
    struct Case {
        const char* name;
        void (*damage)(std::vector<char>&);
    };
    const Case cases[] = {
        {"cut short", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        {"one byte flipped in a frame", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x20; }},
        {"a byte too many", [](std::vector<char>& b) { b.push_back(0); }},
        {"empty", [](std::vector<char>& b) { b.clear(); }},
    };
    for (Codec codec : {Codec::Mpeg4, Codec::H264}) {
        CacheDir dir;
        EncodedLoop fresh;
        std::string error;
        ASSERT_TRUE(loadOrEncodeLoop(shape(codec), dir.path(), fresh, error)) << error;
        ASSERT_EQ(dir.files().size(), 1u);
        const std::string file = dir.files()[0];
        const std::vector<char> good = readAll(file);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (codec == Codec::H264 ? " h264" : " mpeg4"));
            std::vector<char> bad = good;
            c.damage(bad);
            writeAll(file, bad);
            EncodedLoop loop;
            ASSERT_TRUE(loadOrEncodeLoop(shape(codec), dir.path(), loop, error)) << error;
            EXPECT_EQ(loop.frames, fresh.frames);
            EXPECT_EQ(readAll(file), good) << "the cache holds the loop again";
        }
    }
}
