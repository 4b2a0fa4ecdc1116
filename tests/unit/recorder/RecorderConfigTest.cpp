#include "ubo/recorder/RecorderConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace ubo::recorder;

namespace {

ArgsResult parse(std::vector<std::string> args, RecorderConfig& cfg, std::string& error) {
    args.insert(args.begin(), "ubo-recorder");
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    return parseArgs(static_cast<int>(argv.size()), argv.data(), cfg, error);
}

} // namespace

TEST(RecorderConfig, DefaultsAreTheSixteenCameraPalRecorder) {
    RecorderConfig cfg;
    std::string error;
    ASSERT_EQ(parse({"--port", "7001"}, cfg, error), ArgsResult::Run);
    ASSERT_TRUE(validate(cfg, error)) << error;
    EXPECT_EQ(cfg.name, "Ubo Server");
    EXPECT_EQ(cfg.model, 5);
    EXPECT_EQ(cfg.cameraCount(), 16);
    EXPECT_TRUE(cfg.pal);
    EXPECT_EQ(cfg.frameBudget(), 100);
    ASSERT_EQ(cfg.accounts.size(), 1u);
    EXPECT_EQ(cfg.accounts[0].id, "ADMIN");
    EXPECT_EQ(cfg.accounts[0].password, "1234");
    EXPECT_EQ(cfg.accounts[0].group, 1);
    EXPECT_EQ(cfg.logLevel, LogLevel::Warnings);
    ASSERT_EQ(parse({"--log", "quiet"}, cfg, error), ArgsResult::Run);
    EXPECT_EQ(cfg.logLevel, LogLevel::Quiet);
    int w, h;
    cfg.frameSize(3, w, h);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
}

TEST(RecorderConfig, ModelCodeSetsTheCameraCount) {
    const auto cameras = [](int model) {
        RecorderConfig cfg;
        cfg.model = model;
        return cfg.cameraCount();
    };
    for (int m : {2, 3, 13})
        EXPECT_EQ(cameras(m), 4) << m;
    for (int m : {7, 8, 11, 17})
        EXPECT_EQ(cameras(m), 8) << m;
    for (int m : {0, 1, 5, 12, 99})
        EXPECT_EQ(cameras(m), 16) << m;
}

TEST(RecorderConfig, FileThenFlagsWithAccountsReplacingTheDefault) {
    const std::string path = testing::TempDir() + "recorder-config-test.cfg";
    std::ofstream(path) << "# a shop\nname = Shop\nstandard = NTSC\naccount = BOSS 4321 1\n"
                           "account = CLERK 1 2\ncamera.5.title = Till\ncamera.5.resolution = 704x480\n"
                           "timezone = -300, 60\n";
    RecorderConfig cfg;
    std::string error;
    ASSERT_EQ(parse({"--name", "Depot", "--config", path, "--model", "8"}, cfg, error), ArgsResult::Run)
        << error;
    ASSERT_TRUE(validate(cfg, error)) << error;
    EXPECT_EQ(cfg.name, "Depot"); // the flag wins wherever it stands
    EXPECT_FALSE(cfg.pal);
    EXPECT_EQ(cfg.cameraCount(), 8);
    ASSERT_EQ(cfg.accounts.size(), 2u);
    EXPECT_EQ(cfg.accounts[1].id, "CLERK");
    EXPECT_EQ(cfg.cameras[4].title, "Till");
    int w, h;
    cfg.frameSize(4, w, h);
    EXPECT_EQ(h, 480);
    cfg.frameSize(0, w, h);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(cfg.zoneA, -300);
    EXPECT_EQ(cfg.zoneB, 60);
    std::remove(path.c_str());
}

TEST(RecorderConfig, CodecIsTheRecordersUnlessTheCameraNamesItsOwn) {
    using ubo::proto::Codec;
    struct Case {
        const char* name;
        std::string file; // configuration file text; empty: none
        std::vector<std::string> args;
        std::vector<std::pair<int, Codec>> expect; // camera (1-16) and its codec
    };
    const Case cases[] = {
        {"default", "", {}, {{1, Codec::Mpeg4}, {16, Codec::Mpeg4}}},
        {"recorder-wide flag", "", {"--codec", "h264"}, {{1, Codec::H264}, {16, Codec::H264}}},
        {"recorder-wide in the file", "codec = H264\n", {}, {{1, Codec::H264}, {9, Codec::H264}}},
        {"one camera by flag", "", {"--camera.3.codec", "h264"}, {{2, Codec::Mpeg4}, {3, Codec::H264}}},
        {"mixed in the file",
         "codec = h264\ncamera.2.codec = mpeg4\ncamera.16.codec = mpeg4\n",
         {},
         {{1, Codec::H264}, {2, Codec::Mpeg4}, {3, Codec::H264}, {16, Codec::Mpeg4}}},
        // A camera's own choice stands whether the recorder's comes before or after it.
        {"camera's codec outlives a later recorder-wide flag",
         "camera.4.codec = mpeg4\n",
         {"--codec", "h264"},
         {{4, Codec::Mpeg4}, {5, Codec::H264}}},
        {"flag overrides the file for one camera",
         "codec = h264\ncamera.7.codec = mpeg4\n",
         {"--camera.7.codec=h264"},
         {{7, Codec::H264}, {8, Codec::H264}}},
    };
    const std::string path = testing::TempDir() + "recorder-codec-test.cfg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        if (!c.file.empty()) {
            std::ofstream(path) << c.file;
            args.insert(args.begin(), {"--config", path});
        }
        RecorderConfig cfg;
        std::string error;
        ASSERT_EQ(parse(args, cfg, error), ArgsResult::Run) << error;
        ASSERT_TRUE(validate(cfg, error)) << error;
        for (const auto& [camera, codec] : c.expect)
            EXPECT_EQ(cfg.codecOf(camera - 1), codec) << "camera " << camera;
    }
    std::remove(path.c_str());
}

TEST(RecorderConfig, BadValuesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--account", "ADMIN 1250 1"}, "each 1 to 4"},
        {{"--account", "TOOLONGID 1 1"}, "1 to 7 characters"},
        {{"--account", "A 1 1", "--account", "A 2 2"}, "twice"},
        {{"--standard", "NTSC", "--resolution", "352x288"}, "not a NTSC frame size"},
        {{"--max-clients", "0"}, "max_clients"},
        {{"--camera.17.title", "x"}, "camera.1 to camera.16"},
        {{"--port", "70000"}, "port"},
        {{"--timezone", "1000 0"}, "timezone"},
        {{"--codec", "h265"}, "bad value for codec: \"h265\" (mpeg4 or h264)"},
        {{"--camera.2.codec", "mpeg2"}, "bad value for camera.2.codec"},
        {{"--camera.2.codec", ""}, "mpeg4 or h264"},
        {{"--log", "debug"}, "bad value for log: \"debug\" (warnings or quiet)"},
    };
    for (const Case& c : cases) {
        RecorderConfig cfg;
        std::string error;
        if (parse(c.args, cfg, error) == ArgsResult::Run) {
            EXPECT_FALSE(validate(cfg, error));
        }
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    RecorderConfig cfg;
    std::string error;
    EXPECT_EQ(parse({"--help"}, cfg, error), ArgsResult::Help);
    EXPECT_EQ(parse({"--config", "/nonexistent/x.cfg"}, cfg, error), ArgsResult::Error);
}
