// The setup calls against a real recorder of each family: the record's size, the lock between
// clients, the password check, and a save's titles and covert flags reaching every client.
#include "SdkTestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using sdktest::RecorderTest;

struct Family {
    const char* model;
    size_t size;
    size_t firstTitle; // camera 1's title
    size_t covertOfSecond;
};
const Family kFamilies[] = {
    {"13", DVR_SETUP_ZMT4_BYTES, 8480, 8480 + 172 + 16},
    {"17", DVR_SETUP_QRX8_BYTES, 16960 + 12, 16960 + 288 + 28},
    {"5", DVR_SETUP_QRX16_BYTES, 33888 + 12, 33888 + 288 + 28},
};

int getSetup(int h, std::vector<uint8_t>& record) {
    switch (record.size()) {
    case DVR_SETUP_ZMT4_BYTES:
        return dvrGetSetupZMT4(h, reinterpret_cast<_sDVR_SETUP_ZMT4*>(record.data()), "1234");
    case DVR_SETUP_QRX8_BYTES:
        return dvrGetSetupQRX8(h, reinterpret_cast<_sDVR_SETUP_QRX8*>(record.data()), "1234");
    default:
        return dvrGetSetupQRX16(h, reinterpret_cast<_sDVR_SETUP_QRX16*>(record.data()), "1234");
    }
}

int setSetup(int h, const std::vector<uint8_t>& record, const char* password) {
    switch (record.size()) {
    case DVR_SETUP_ZMT4_BYTES:
        return dvrSetSetupZMT4(h, reinterpret_cast<const _sDVR_SETUP_ZMT4*>(record.data()), password);
    case DVR_SETUP_QRX8_BYTES:
        return dvrSetSetupQRX8(h, reinterpret_cast<const _sDVR_SETUP_QRX8*>(record.data()), password);
    default:
        return dvrSetSetupQRX16(h, reinterpret_cast<const _sDVR_SETUP_QRX16*>(record.data()), password);
    }
}

class SetupTest : public RecorderTest {
protected:
    std::vector<uint8_t> dump() {
        const std::string path = ::testing::TempDir() + "setup-dump-" + std::to_string(::getpid()) + ".rec";
        EXPECT_EQ(recorder.control("setup-dump " + path).rfind("ok", 0), 0u);
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SetupTest, EachFamilyLocksSavesWithThePasswordAndTellsItsClients) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.model);
        startRecorder({"--model", f.model, "--account", "ADMIN 1234 1", "--account", "VIEW 22 2"});
        const int first = open();
        const int second = open();
        std::vector<uint8_t> record(f.size), other(f.size);
        ASSERT_EQ(getSetup(first, record), DVR_OK);
        EXPECT_EQ(record, dump());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[f.firstTitle])), "Camera 1");
        // Another family's record is not this recorder's.
        std::vector<uint8_t> wrong(f.size == DVR_SETUP_QRX8_BYTES ? DVR_SETUP_ZMT4_BYTES
                                                                  : DVR_SETUP_QRX8_BYTES);
        EXPECT_EQ(getSetup(first, wrong), DVR_ERR_INVALID_ARG);

        EXPECT_EQ(getSetup(second, other), DVR_ERR_LOCKED);
        EXPECT_EQ(setSetup(second, record, "1234"), DVR_ERR_LOCKED);

        std::vector<uint8_t> changed = record;
        std::memcpy(&changed[f.firstTitle], "Gate\0\0\0\0\0\0\0", 12);
        changed[f.covertOfSecond] = 1;
        EXPECT_EQ(setSetup(first, changed, "4321"), DVR_ERR_PASSWORD);
        EXPECT_EQ(dump(), record) << "a refused save changes nothing";
        // The events of the families before are still among the posts.
        const std::vector<sdktest::Notifications::Post> earlier = notes.posts();
        const auto heard = static_cast<size_t>(
            std::count_if(earlier.begin(), earlier.end(),
                          [](const sdktest::Notifications::Post& p) { return p.kind == DVR_NOTIFY_EVENT; }));
        ASSERT_EQ(setSetup(first, changed, "1234"), DVR_OK);
        EXPECT_EQ(dump(), changed);
        // Both clients hear of the new title and covert flag and read them.
        ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_EVENT, std::chrono::seconds(20), heard + 4));
        std::set<int> codes;
        for (int h : {first, second})
            for (_sDVR_NOTIFY n; dvrGetNotify(h, &n) == DVR_OK;)
                codes.insert(n.code * 100 + h);
        for (int h : {first, second}) {
            EXPECT_TRUE(codes.count(DVR_EVENT_TITLES_CHANGED * 100 + h)) << h;
            EXPECT_TRUE(codes.count(DVR_EVENT_CAMERAS_CHANGED * 100 + h)) << h;
        }
        _sDVR_CAMERA_INFO info{};
        ASSERT_EQ(dvrCopyCameraInfo(second, &info), DVR_OK);
        EXPECT_STREQ(info.cameras[0].title, "Gate");
        EXPECT_EQ(info.cameras[1].covert, 1);

        EXPECT_EQ(dvrReleaseSetup(first), DVR_OK);
        ASSERT_EQ(getSetup(second, other), DVR_OK);
        EXPECT_EQ(other, changed);
        // The holder's going away gives the setup back.
        dvrClose(second);
        handles.pop_back();
        std::vector<uint8_t> again(f.size);
        bool free = false;
        for (int i = 0; i < 100 && !free; ++i) {
            free = getSetup(first, again) == DVR_OK;
            if (!free)
                ::usleep(50 * 1000);
        }
        EXPECT_TRUE(free);
        // An account without full rights may neither read nor change the setup.
        dvrSocketStartUp();
        const int viewer = dvrOpen("127.0.0.1", recorder.port(), "VIEW", "22", nullptr, 5000);
        ASSERT_GE(viewer, 0);
        EXPECT_EQ(getSetup(viewer, again), DVR_ERR_NO_RIGHT);
        dvrClose(viewer);
        for (int h : handles)
            dvrClose(h);
        handles.clear();
        ASSERT_TRUE(recorder.stop());
    }
}

TEST_F(SetupTest, TheRecordersAdministratorTakesTheSetupOverAndASavedSetupOutlivesARestart) {
    const std::string state = ::testing::TempDir() + "setup-state-" + std::to_string(::getpid());
    std::filesystem::create_directories(state);
    startRecorder({"--model", "17", "--state-dir", state});
    int h = open();
    std::vector<uint8_t> record(DVR_SETUP_QRX8_BYTES);
    ASSERT_EQ(getSetup(h, record), DVR_OK);
    EXPECT_EQ(recorder.control("setup-local on"), "ok");
    ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_EVENT));
    _sDVR_NOTIFY n{};
    ASSERT_EQ(dvrGetNotify(h, &n), DVR_OK);
    EXPECT_EQ(n.code, DVR_EVENT_SETUP_TAKEN);
    EXPECT_EQ(getSetup(h, record), DVR_ERR_LOCKED);
    EXPECT_EQ(recorder.control("setup-local off"), "ok");
    ASSERT_EQ(getSetup(h, record), DVR_OK);
    std::memcpy(&record[16960 + 12], "Dock\0", 5);
    ASSERT_EQ(setSetup(h, record, "1234"), DVR_OK);
    dvrClose(h);
    handles.clear();
    ASSERT_TRUE(recorder.stop());

    startRecorder({"--model", "17", "--state-dir", state});
    h = open();
    _sDVR_CAMERA_INFO info{};
    ASSERT_EQ(dvrCopyCameraInfo(h, &info), DVR_OK);
    EXPECT_STREQ(info.cameras[0].title, "Dock");
    EXPECT_EQ(dump(), record);
    std::filesystem::remove_all(state);
}

} // namespace
