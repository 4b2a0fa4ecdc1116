// The backup records as the client fills them, and the plain helpers behind the backup files.
#include "AviWriter.h"
#include "qvdvrsdk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// A record filled byte by byte at the documented offsets reads back through the struct's fields.
TEST(BackupRecord, LiveEntryFieldsSitAtTheirOffsets) {
    uint8_t raw[DVR_MAX_CAMERAS * 520] = {};
    uint8_t* e = raw + 2 * 520; // camera 3
    e[0] = 1;
    e[1] = 1;
    std::memcpy(e + 2, "/tmp/backup/", 13);
    std::memcpy(e + 262, "Shop_LV_14122005093005_Camera_3", 32);
    e[518] = 2000 & 0xFF;
    e[519] = 2000 >> 8;
    _sDVR_LIVE_BACKUP_ENTRY entries[DVR_MAX_CAMERAS];
    static_assert(sizeof entries == sizeof raw);
    std::memcpy(entries, raw, sizeof raw);
    EXPECT_EQ(entries[2].included, 1);
    EXPECT_EQ(entries[2].includeAudio, 1);
    EXPECT_STREQ(entries[2].folder, "/tmp/backup/");
    EXPECT_STREQ(entries[2].name, "Shop_LV_14122005093005_Camera_3");
    EXPECT_EQ(entries[2].mark, DVR_BACKUP_MARK);
    EXPECT_EQ(entries[1].included, 0);
}

TEST(BackupRecord, SearchEntryFieldsSitAtTheirOffsets) {
    uint8_t raw[560] = {};
    raw[0] = 2005 & 0xFF; // start year
    raw[1] = 2005 >> 8;
    raw[20] = 2006 & 0xFF; // end year
    raw[21] = 2006 >> 8;
    raw[20 + 16] = 59; // end second
    raw[40] = 1;
    raw[41] = 1;
    std::memcpy(raw + 42, "/v/", 4);
    std::memcpy(raw + 302, "Shop_BACKUP_x_Camera_2.avi", 27);
    raw[558] = 2000 & 0xFF;
    raw[559] = 2000 >> 8;
    _sDVR_SEARCH_BACKUP_ENTRY e;
    std::memcpy(&e, raw, sizeof raw);
    EXPECT_EQ(e.start.year, 2005);
    EXPECT_EQ(e.end.year, 2006);
    EXPECT_EQ(e.end.second, 59);
    EXPECT_EQ(e.included, 1);
    EXPECT_EQ(e.option, 1);
    EXPECT_STREQ(e.folder, "/v/");
    EXPECT_STREQ(e.name, "Shop_BACKUP_x_Camera_2.avi");
    EXPECT_EQ(e.mark, DVR_BACKUP_MARK);
}

// Published test vectors (FIPS 180-2).
TEST(BackupSha256, KnownVectors) {
    auto of = [](const char* s) {
        return qvdvr::sha256Hex(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s), std::strlen(s)));
    };
    EXPECT_EQ(of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(BackupSha256, CompanionFileHasTheSha256sumLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("ubo-sha-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "clip.avi").string();
    std::ofstream(path, std::ios::binary) << "abc";
    ASSERT_TRUE(qvdvr::writeSha256File(path));
    std::ifstream in(path + ".sha256");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  clip.avi\n");
    std::filesystem::remove_all(dir);
}

TEST(BackupPath, FolderAndNameAreJoinedOnce) {
    struct Case {
        const char* folder;
        const char* name;
        const char* ext;
        const char* want;
    };
    const Case cases[] = {
        {"/v/", "a", ".avi", "/v/a.avi"}, {"/v", "a", ".avi", "/v/a.avi"}, {"/v\\", "b.avi", "", "/v/b.avi"},
        {"", "c.avi", "", "c.avi"},       {"/v/", "", ".avi", ""}, // no name
        {"/v/", "../x", ".avi", ""},                               // a name cannot leave its folder
    };
    for (const Case& c : cases) {
        char folder[DVR_BACKUP_FOLDER_BYTES] = {};
        char name[DVR_BACKUP_NAME_BYTES] = {};
        std::strcpy(folder, c.folder);
        std::strcpy(name, c.name);
        EXPECT_EQ(qvdvr::joinBackupPath(folder, sizeof folder, name, sizeof name, c.ext), c.want)
            << c.folder << " + " << c.name;
    }
    // A field filled to its end without a NUL is read no further.
    char full[DVR_BACKUP_NAME_BYTES];
    std::memset(full, 'n', sizeof full);
    EXPECT_EQ(qvdvr::joinBackupPath("/", 2, full, sizeof full, "").size(), 1u + sizeof full);
}

} // namespace

namespace {

// Past 1 GiB a plain AVI stops (its RIFF sizes and index offsets are 32-bit and most players give
// up at 1 GiB); libavformat's muxer goes on in OpenDML extension chunks with a master index. A file
// of 1.1 GiB must read to its last packet and seek to its end.
TEST(BackupAvi, FilePastOneGibibyteReadsAndSeeksToItsEnd) {
    const auto dir = std::filesystem::temp_directory_path() / ("ubo-odml-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "big.avi").string();
    constexpr int kFrames = 1100;
    std::vector<uint8_t> packet(1 << 20, 0x5A); // not decoded here: only the container is read
    {
        qvdvr::AviWriter w;
        ASSERT_TRUE(w.create(path, true, 25));
        w.setVideo(ubo::proto::Codec::Mpeg4, 352, 288, {});
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_TRUE(w.writeVideo(packet, i % 25 == 0, i));
            if (i % 25 == 0) {
                ASSERT_TRUE(w.writeAudio(std::span<const uint8_t>(packet.data(), 8000), i / 25 * 8000));
            }
        }
        ASSERT_TRUE(w.finish());
    }
    ASSERT_GT(std::filesystem::file_size(path), (1ull << 30) + (50ull << 20));
    std::string head(64 * 1024, '\0');
    std::ifstream(path, std::ios::binary).read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_NE(head.find("odml"), std::string::npos); // the extended header
    EXPECT_NE(head.find("indx"), std::string::npos); // the master index

    AVFormatContext* fmt = nullptr;
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET); // the packets are filler, which the probing decoder complains of
    ASSERT_EQ(avformat_open_input(&fmt, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    av_log_set_level(logLevel);
    ASSERT_EQ(fmt->nb_streams, 2u);
    EXPECT_NEAR(fmt->duration / double(AV_TIME_BASE), kFrames / 25.0, 0.1);
    AVPacket* pkt = av_packet_alloc();
    int video = 0;
    int64_t last = -1;
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == 0) {
            ++video;
            last = pkt->dts;
            EXPECT_EQ(pkt->size, static_cast<int>(packet.size()));
        }
        av_packet_unref(pkt);
    }
    EXPECT_EQ(video, kFrames);
    EXPECT_EQ(last, kFrames - 1);
    // A key frame in the second RIFF chunk is reached through the index.
    ASSERT_GE(av_seek_frame(fmt, 0, kFrames - 50, AVSEEK_FLAG_BACKWARD), 0);
    int64_t landed = -1;
    while (landed < 0 && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == 0)
            landed = pkt->dts;
        av_packet_unref(pkt);
    }
    EXPECT_EQ(landed, (kFrames - 50) / 25 * 25);
    av_packet_unref(pkt);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    std::filesystem::remove_all(dir);
}

} // namespace
