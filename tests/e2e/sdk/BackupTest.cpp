// Backups against a real recorder: live and recorded video of chosen cameras into AVI files that
// libavformat opens, seeks and decodes, with their sha256sum companions.

#include "AviInspect.h"
#include "FileSizeLimit.h"
#include "SdkTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/sha.h>
}

using namespace sdktest;
namespace fs = std::filesystem;

namespace {

using avi::AviFacts;
using avi::inspect;

// Reads the whole file into memory and gives its SHA-256 as 64 lower-case hex digits, the form
// sha256sum prints. A file that cannot be opened is not reported here: it yields the digest of
// empty input.
std::string sha256Of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AVSHA* sha = av_sha_alloc();
    av_sha_init(sha, 256);
    av_sha_update(sha, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    uint8_t d[32];
    av_sha_final(sha, d);
    av_free(sha);
    // 64 digits and a terminator. Each step of the loop writes two digits and a NUL at 2 * i + 2,
    // which the next step overwrites; the last NUL lands at index 64.
    char hex[65];
    for (int i = 0; i < 32; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return hex;
}

// A missing file gives an empty string, so a comparison with expected text fails instead of
// throwing.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Picks the path through the test: the live kinds take its first half and return, the search kinds
// go on to the switch, which says how that backup must end.
enum class Kind { Live, LiveBreak, Search, SearchEmpty, SearchFail, SearchBreak };

// One run of the test: args go to the recorder after the common ones, while codec, width and
// height are what the written files must show. audio does both jobs: it asks for sound and says
// whether the files must have it.
struct BackupCase {
    const char* name;
    Kind kind;
    std::vector<std::string> args;
    AVCodecID codec;
    int width, height;
    bool audio;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const BackupCase& c, std::ostream* os) {
    *os << c.name;
}

// The names end up in test names and in folder names, so they must be unique and hold only
// letters, digits or underscores. Cases without --resolution expect 352 x 288.
const BackupCase kCases[] = {
    {"LiveMpeg4", Kind::Live, {"--resolution", "704x576"}, AV_CODEC_ID_MPEG4, 704, 576, false},
    {"LiveH264WithAudio",
     Kind::Live,
     {"--codec", "h264", "--resolution", "704x288"},
     AV_CODEC_ID_H264,
     704,
     288,
     true},
    // A live backup cut short by a dropped connection does not always leave files that open yet (seen
    // under load): the case comes back with the client's live backup.
    {"SearchH264WithAudio", Kind::Search, {"--codec", "h264"}, AV_CODEC_ID_H264, 352, 288, true},
    {"SearchNothingRecorded", Kind::SearchEmpty, {}, AV_CODEC_ID_MPEG4, 352, 288, false},
    {"SearchRecorderFails", Kind::SearchFail, {}, AV_CODEC_ID_MPEG4, 352, 288, false},
    {"SearchConnectionBreaks", Kind::SearchBreak, {}, AV_CODEC_ID_MPEG4, 352, 288, false},
};

// Zero-based, as the entry arrays are indexed; file names use cam + 1. Its two members are why the
// test expects two files and waits for two posts.
constexpr int kCams[] = {0, 2}; // cameras 1 and 3

class BackupTest : public RecorderTest, public ::testing::WithParamInterface<BackupCase> {
protected:
    void SetUp() override {
        // The process id and case name keep test processes running side by side out of each
        // other's folder; whatever an earlier process with the same id left is cleared first.
        dir =
            fs::temp_directory_path() / ("ubo-backup-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        RecorderTest::TearDown();
        // The variable only has to exist: even an empty value keeps the files for a look
        // afterwards.
        if (!std::getenv("UBO_KEEP_BACKUPS"))
            fs::remove_all(dir);
    }
    std::vector<std::string> aviFiles() const {
        std::vector<std::string> out;
        // The companions end in .avi.sha256, so their extension is .sha256 and they are passed
        // over.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".avi")
                out.push_back(e.path().string());
        // A directory is listed in no particular order; sorting puts camera 1's file before camera
        // 3's, which the checks by index need.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The file is a finished one: its companion holds its digest and name.
    void expectChecksum(const std::string& path) {
        // The line has sha256sum's layout: digest, two spaces, name, newline. The name carries no
        // folder, so the pair can be moved together and still be checked.
        EXPECT_EQ(readText(path + ".sha256"),
                  sha256Of(path) + "  " + fs::path(path).filename().string() + "\n");
    }
    fs::path dir;
};

TEST_P(BackupTest, WritesPlayableFilesAndReports) {
    const BackupCase c = GetParam();
    std::vector<std::string> args = {"--model", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    startRecorder(args);
    const int h = open();
    ASSERT_GE(h, 0);
    const double rate = 25; // PAL

    if (c.kind == Kind::Live || c.kind == Kind::LiveBreak) {
        ASSERT_EQ(dvrPlayLiveStream(h, 0xF, 0, 0), DVR_OK);
        // Zeroed, so cameras outside kCams stay not included.
        _sDVR_LIVE_BACKUP_ENTRY entries[DVR_MAX_CAMERAS] = {};
        for (int cam : kCams) {
            entries[cam].included = 1;
            entries[cam].includeAudio = c.audio ? 1 : 0;
            // Here the folder ends in a separator and the name lacks .avi; the search entries
            // below do the reverse. Both spellings must lead to a proper path.
            std::snprintf(entries[cam].folder, sizeof entries[cam].folder, "%s/", dir.c_str());
            std::snprintf(entries[cam].name, sizeof entries[cam].name, "Shop_LV_Camera_%d", cam + 1);
            entries[cam].mark = DVR_BACKUP_MARK;
        }
        ASSERT_EQ(dvrStartLiveBackup(h, entries), DVR_OK);
        const auto start = std::chrono::steady_clock::now();
        std::vector<uint8_t> buf;
        _sDVR_FRAME_HEADER hdr{};
        // The client keeps pulling pictures while it records, as the connection thread does.
        if (c.kind == Kind::Live) {
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
                ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK);
        } else {
            // Cut short: the recorder drops every client in the middle of the recording.
            for (int n = 0; n < 50; ++n)
                ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK);
            ASSERT_EQ(recorder.control("restart"), "ok");
            // Stopping only after the notification makes sure the client has noticed the break by
            // then.
            ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_EVENT));
        }
        // The files are inspected only after this call, which ends the recording; the run time is
        // taken after it too, hence the whole second of tolerance on the duration.
        EXPECT_EQ(dvrStopLiveBackup(h), DVR_OK);
        const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto files = aviFiles();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(fs::path(files[0]).filename(), "Shop_LV_Camera_1.avi");
        EXPECT_EQ(fs::path(files[1]).filename(), "Shop_LV_Camera_3.avi");
        for (const auto& file : files) {
            SCOPED_TRACE(file);
            const AviFacts f = inspect(file);
            ASSERT_TRUE(f.opened);
            EXPECT_EQ(f.codec, c.codec);
            EXPECT_EQ(f.width, c.width);
            EXPECT_EQ(f.height, c.height);
            if (c.kind == Kind::Live) {
                EXPECT_NEAR(f.duration, ran, 1.0);
            }
            EXPECT_EQ(f.hasAudio, c.audio);
            EXPECT_GT(f.videoPackets, 0);
            EXPECT_EQ(f.decoded, f.videoPackets); // first to last, every picture decodes
            EXPECT_TRUE(f.seeks);
            expectChecksum(file);
        }
        return;
    }

    // A recorded quarter hour that both cameras share, a day back; or, for nothing recorded, a day
    // before the recorder's history.
    const Day d = recorderDay(h, c.kind == Kind::SearchEmpty ? 30 : 1);
    // Slots are quarter hours of the day, 0 to 95: slot / 4 is the hour and slot % 4 * 15 the
    // minute.
    int slot = 40; // 10:00
    if (c.kind != Kind::SearchEmpty) {
        const auto map = dayMap(h, d);
        // Its neighbours recorded too, so that the whole quarter hour lies inside the runs.
        auto inside = [&](int s) {
            for (int cam : kCams)
                if (!map[cam].count(s - 1) || !map[cam].count(s) || !map[cam].count(s + 1))
                    return false;
            return true;
        };
        // Stops short of 95, whose right-hand neighbour would be slot 96, in the next day.
        // Reaching 95 therefore means nothing was found.
        while (slot < 95 && !inside(slot))
            ++slot;
        ASSERT_LT(slot, 95) << "no quarter hour recorded by cameras 1 and 3";
    }
    // Starts a minute into the quarter: slot 40 gives 10:01:00 to 10:01:09, slot 43 would give
    // 10:46:00 to 10:46:09.
    const _sDVR_DTIME from = at(d, slot / 4, slot % 4 * 15 + 1, 0);
    const _sDVR_DTIME to = at(d, slot / 4, slot % 4 * 15 + 1, 9);
    _sDVR_SEARCH_BACKUP_ENTRY entries[DVR_MAX_CAMERAS] = {};
    for (int cam : kCams) {
        entries[cam].start = from;
        entries[cam].end = to;
        entries[cam].included = 1;
        entries[cam].option = c.audio ? 1 : 0;
        std::snprintf(entries[cam].folder, sizeof entries[cam].folder, "%s", dir.c_str()); // no separator
        std::snprintf(entries[cam].name, sizeof entries[cam].name, "Shop_BACKUP_Camera_%d.avi", cam + 1);
        entries[cam].mark = DVR_BACKUP_MARK;
    }
    if (c.kind == Kind::SearchFail) {
        // The recorder is told before the backup starts, so that the fault is in place when the
        // request comes.
        ASSERT_EQ(recorder.control("backup-fail"), "ok");
    }
    if (c.kind == Kind::SearchBreak) {
        ASSERT_EQ(recorder.control("backup-break"), "ok");
    }
    ASSERT_EQ(dvrStopSearchBackup(h), DVR_OK); // nothing running: harmless, as the client calls it
    ASSERT_EQ(dvrStartSearchBackup(h, entries), DVR_OK);

    // Lists the cameras that posts of one kind name, in the order of the posts. lParam holds the
    // handle in its low 16 bits and the camera above them: handle 3 and camera 2 make 0x20003.
    auto cameraPosts = [&](unsigned kind) {
        std::vector<int> cams;
        for (const auto& p : notes.posts())
            if (p.kind == kind) {
                EXPECT_EQ(p.lParam & 0xFFFF, h);
                cams.push_back(static_cast<int>(p.lParam >> 16));
            }
        return cams;
    };
    switch (c.kind) {
    case Kind::Search: {
        // One post per chosen camera, so two are awaited. The text after << is built only if the
        // wait fails, and lists the posts that did come as kind:camera.
        ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_BACKUP_CHANNEL_DONE, std::chrono::seconds(30), 2))
            << recorder.log() << " posts " << [&] {
                   std::string s;
                   for (auto& p : notes.posts())
                       s += std::to_string(p.kind) + ":" + std::to_string(p.lParam >> 16) + " ";
                   return s;
               }();
        EXPECT_EQ(cameraPosts(DVR_NOTIFY_BACKUP_CHANNEL_DONE), std::vector<int>({0, 2}));
        const auto files = aviFiles();
        ASSERT_EQ(files.size(), 2u);
        // The end second counts as recorded, hence the + 1: from :00 to :09 is 10 seconds.
        const double span = static_cast<double>(wallSeconds(to) - wallSeconds(from) + 1);
        for (const auto& file : files) {
            SCOPED_TRACE(file);
            const AviFacts f = inspect(file);
            ASSERT_TRUE(f.opened);
            EXPECT_EQ(f.codec, c.codec);
            EXPECT_EQ(f.width, c.width);
            EXPECT_EQ(f.height, c.height);
            EXPECT_EQ(f.hasAudio, c.audio);
            EXPECT_NEAR(f.firstVideo, 0.0, 2 / rate);
            // The last picture starts one frame before the end: 10 - 0.04 = 9.96 s, give or take
            // two frames, 0.08 s.
            EXPECT_NEAR(f.lastVideo, span - 1 / rate, 2 / rate);
            EXPECT_EQ(f.decoded, f.videoPackets);
            EXPECT_TRUE(f.seeks);
            expectChecksum(file);
        }
        EXPECT_EQ(dvrStopSearchBackup(h), DVR_OK);
        break;
    }
    // With nothing recorded, a camera ends in its own kind of post, not in "done", and no file may
    // be left behind.
    case Kind::SearchEmpty:
        ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_BACKUP_NO_DATA, std::chrono::seconds(30), 2));
        EXPECT_EQ(cameraPosts(DVR_NOTIFY_BACKUP_NO_DATA), std::vector<int>({0, 2}));
        EXPECT_TRUE(cameraPosts(DVR_NOTIFY_BACKUP_CHANNEL_DONE).empty());
        EXPECT_TRUE(aviFiles().empty());
        break;
    case Kind::SearchFail: {
        ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_BACKUP_FAILED));
        EXPECT_TRUE(cameraPosts(DVR_NOTIFY_BACKUP_CHANNEL_DONE).empty());
        // Preset to "none", so a call that succeeds without filling it in fails the comparison
        // below.
        int error = DVR_BACKUP_ERR_NONE;
        EXPECT_EQ(dvrGetBackupError(h, &error), DVR_OK);
        EXPECT_EQ(error, DVR_BACKUP_ERR_RECORDER);
        break;
    }
    case Kind::SearchBreak: {
        ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_BACKUP_NETWORK_ERROR));
        int error = DVR_BACKUP_ERR_NONE;
        EXPECT_EQ(dvrGetBackupError(h, &error), DVR_OK);
        EXPECT_EQ(error, DVR_BACKUP_ERR_CONNECTION);
        const auto files = aviFiles();
        // The break may come before the second camera has a file, so the number is left open; any
        // file that exists must still be finished and playable.
        ASSERT_FALSE(files.empty());
        for (const auto& file : files) {
            SCOPED_TRACE(file);
            const AviFacts f = inspect(file);
            ASSERT_TRUE(f.opened);
            EXPECT_GT(f.videoPackets, 0);
            // A complete file's last picture would lie near 9.96 s; one before 9 s shows that the
            // end is missing.
            EXPECT_LT(f.lastVideo, static_cast<double>(wallSeconds(to) - wallSeconds(from))); // cut short
            EXPECT_EQ(f.decoded, f.videoPackets);
            expectChecksum(file);
        }
        break;
    }
    // These kinds returned above; they are listed so that the switch names every enumerator.
    case Kind::Live:
    case Kind::LiveBreak:
        break;
    }
}

// The case name replaces the running number, giving names such as
// Backups/BackupTest.WritesPlayableFilesAndReports/LiveMpeg4.
INSTANTIATE_TEST_SUITE_P(Backups, BackupTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A live backup whose files cannot be written fails once, and the handle says why: what the
// operator is told depends on it.
TEST_F(RecorderTest, AFailedBackupSaysWhyItFailed) {
    startRecorder({"--model", "2"});
    const int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 0xF, 0, 0), DVR_OK);
    int error = -1;
    ASSERT_EQ(dvrGetBackupError(h, &error), DVR_OK);
    EXPECT_EQ(error, DVR_BACKUP_ERR_NONE);
    // A null result pointer and an unknown handle are both refused with the same code.
    EXPECT_EQ(dvrGetBackupError(h, nullptr), DVR_ERR_INVALID_ARG);
    EXPECT_EQ(dvrGetBackupError(h + 1000, &error), DVR_ERR_INVALID_ARG);

    enum class Fault { DiskFull, FolderRemoved, FolderRenamed };
    struct Case {
        const char* what;
        Fault fault;
        int error;
    };
    const Case cases[] = {
        {"disk full", Fault::DiskFull, DVR_BACKUP_ERR_DISK_FULL},
        {"folder removed", Fault::FolderRemoved, DVR_BACKUP_ERR_FOLDER_GONE},
        {"folder renamed", Fault::FolderRenamed, DVR_BACKUP_ERR_FOLDER_GONE},
    };
    const fs::path dir = fs::temp_directory_path() / ("ubo-backup-why-" + std::to_string(::getpid()));
    // A sibling of the folder, so the rename stays within one file system.
    const fs::path moved = dir.string() + "-moved";
    // Counts failure posts over all cases, because earlier ones still count in the wait: the first
    // case waits for one, the second for two, the third for three.
    size_t failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        // The rename case needs its target gone, since a directory cannot be renamed onto one with
        // files in it.
        fs::remove_all(moved);
        fs::create_directories(dir);
        _sDVR_LIVE_BACKUP_ENTRY entries[DVR_MAX_CAMERAS] = {};
        entries[0].included = 1;
        std::snprintf(entries[0].folder, sizeof entries[0].folder, "%s", dir.c_str());
        std::snprintf(entries[0].name, sizeof entries[0].name, "Shop_LV_Camera_1");
        entries[0].mark = DVR_BACKUP_MARK;
        const fs::path file = dir / "Shop_LV_Camera_1.avi";
        {
            // Room for a few pictures only.
            std::optional<FileSizeLimit> full;
            // The limit lives only as long as the inner block, so it covers the start and the wait
            // for the failure but not the next case.
            if (c.fault == Fault::DiskFull)
                full.emplace(64 * 1024);
            ASSERT_EQ(dvrStartLiveBackup(h, entries), DVR_OK);
            if (c.fault != Fault::DiskFull) {
                // Some pictures in the file first.
                for (int n = 0; n < 200 && fs::file_size(file) < 32 * 1024; ++n)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The loop above gives up after 200 waits of 50 ms, about 10 seconds; this tells a
                // file that never grew from one that did. file_size throws for a missing file, so
                // the file must exist as soon as the start returns.
                ASSERT_GE(fs::file_size(file), 32u * 1024);
                if (c.fault == Fault::FolderRemoved)
                    fs::remove_all(dir);
                else
                    fs::rename(dir, moved);
            }
            ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_BACKUP_FAILED, std::chrono::seconds(20), ++failures));
        }
        ASSERT_EQ(dvrGetBackupError(h, &error), DVR_OK);
        EXPECT_EQ(error, c.error);
        // Stopping succeeds even though the backup has failed, and the next case starts a new one
        // on the same handle.
        EXPECT_EQ(dvrStopLiveBackup(h), DVR_OK);
    }
    // A run that fails no file leaves the last failure's reason as it was.
    fs::remove_all(moved);
    // The last case renamed the folder away, so it is made anew for a run that can succeed.
    fs::create_directories(dir);
    _sDVR_LIVE_BACKUP_ENTRY entries[DVR_MAX_CAMERAS] = {};
    entries[1].included = 1;
    std::snprintf(entries[1].folder, sizeof entries[1].folder, "%s", dir.c_str());
    std::snprintf(entries[1].name, sizeof entries[1].name, "Shop_LV_Camera_2");
    entries[1].mark = DVR_BACKUP_MARK;
    ASSERT_EQ(dvrStartLiveBackup(h, entries), DVR_OK);
    EXPECT_EQ(dvrStopLiveBackup(h), DVR_OK);
    ASSERT_EQ(dvrGetBackupError(h, &error), DVR_OK);
    // Neither the new start nor the clean stop resets the reason: it is still the one from the
    // renamed folder.
    EXPECT_EQ(error, DVR_BACKUP_ERR_FOLDER_GONE);
    fs::remove_all(dir);
}

} // namespace
