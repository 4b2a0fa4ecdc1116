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
