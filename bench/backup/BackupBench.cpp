// A search backup of one recorded hour of the four cameras of a ubo-recorder on loopback, through
// the SDK as the client drives it (dvrStartSearchBackup, the per-camera notifications): the stream
// is copied into one AVI file per camera, never decoded. Prints how many times faster than real
// time the hour was exported, the CPU the client process spent per exported minute, by thread,
// and the recorder's CPU and the disk's share beside it.

#include "BenchCommon.h"
#include "qvXTime.h"
#include "qvdvrsdk.h"
#include "ubo/recorder/RecorderProcess.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace bench;
namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] =
    "usage: backup [--stream cif-mpeg4|d1-h264] [--minutes N] [--audio 0|1] [--folder DIR] [--keep 0|1]\n";
constexpr int kCameras = 4;

// The SDK's notifications, collected from its thread.
class Notes {
public:
    DvrNotifyTarget Target() { return DvrNotifyTarget{&Notes::Post, this}; }
    // Waits until every camera of the backup reported (done or no data), or a failure came.
    bool WaitForEnd(int cameras, std::chrono::seconds guard, std::string& why) {
        std::unique_lock lock(m_mutex);
        const bool ended = m_cv.wait_for(lock, guard, [&] { return m_ended >= cameras || m_broken != 0; });
        if (m_broken)
            why = m_broken == DVR_NOTIFY_BACKUP_FAILED ? "the recorder gave up the backup"
                                                       : "the connection broke";
        else if (!ended)
            why = "no end within the guard";
        else if (m_done != cameras)
            why = std::to_string(cameras - m_done) + " camera(s) without data";
        return ended && !m_broken && m_done == cameras;
    }

private:
    static void Post(void* context, unsigned, unsigned kind, long) {
        auto* self = static_cast<Notes*>(context);
        {
            std::lock_guard lock(self->m_mutex);
            if (kind == DVR_NOTIFY_BACKUP_CHANNEL_DONE || kind == DVR_NOTIFY_BACKUP_NO_DATA)
                ++self->m_ended;
            if (kind == DVR_NOTIFY_BACKUP_CHANNEL_DONE)
                ++self->m_done;
            if (kind == DVR_NOTIFY_BACKUP_FAILED || kind == DVR_NOTIFY_BACKUP_NETWORK_ERROR)
                self->m_broken = kind;
        }
        self->m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_ended = 0, m_done = 0;
    unsigned m_broken = 0;
};

struct Day {
    int year, month, day;
};

// Recorded quarter hours of each camera on a day, from its log (kind 16: recording start,
// quarter-hour continuation, stop), read in calls of 100 as the client reads it.
std::vector<std::set<int>> RecordedQuarters(int h, const Day& d, const int32_t zone[2]) {
    std::vector<std::set<int>> quarters(DVR_MAX_CAMERAS);
    _sDVR_DTIME from = qvXTime::makeDTime(d.year, d.month, d.day, 0, 0, 0, zone[0], zone[1]);
    const _sDVR_DTIME to = qvXTime::makeDTime(d.year, d.month, d.day, 23, 59, 59, zone[0], zone[1]);
    std::map<int, int> openSince; // camera -> slot of its last start
    for (int call = 0; call < 1000; ++call) {
        _sDVR_LOG_BUFFER* buf = nullptr;
        if (dvrGetLog(h, &from, &to, 16, 1, &buf, 100) != DVR_OK || !buf)
            break;
        const int count = buf->count;
        for (int i = 0; i < count; ++i) {
            const _sDVR_LOG_ENTRY& e = buf->entries[i];
            const int cam = e.camera & 15, slot = e.time.hour * 4 + e.time.minute / 15;
            if (e.code == 1)
                openSince[cam] = slot;
            if (e.code == 2 && openSince.count(cam))
                for (int s = openSince[cam]; s <= slot; ++s)
                    quarters[cam].insert(s);
            quarters[cam].insert(slot);
        }
        if (count == 100)
            from = buf->entries[99].time;
        dvrFreeMemory(buf);
        if (count != 100)
            break;
    }
    return quarters;
}

// A stretch of `minutes` that the first four cameras recorded throughout, a quarter hour of
// margin on each side, on one of the days before the recorder's today.
bool FindRecordedStretch(int h, int minutes, _sDVR_DTIME& from, _sDVR_DTIME& to) {
    int64_t utc = 0;
    int32_t zone[2] = {};
    if (dvrGetCurrentTime(h, &utc) != DVR_OK || dvrGetTimezone(h, zone) != DVR_OK)
        return false;
    const int quarters = (minutes + 14) / 15;
    for (int back = 1; back <= 6; ++back) {
        qvXTime t;
        t.setTimezone(zone[0], zone[1]);
        t.setTime(utc - back * 86400LL);
        const Day d{t.getYear(), t.getMonth(), t.getDay()};
        const auto recorded = RecordedQuarters(h, d, zone);
        for (int s = 1; s + quarters < 96; ++s) {
            bool all = true;
            for (int cam = 0; cam < kCameras && all; ++cam)
                for (int q = s - 1; q <= s + quarters && all; ++q)
                    all = recorded[cam].count(q) != 0;
            if (!all)
                continue;
            const int start = s * 15 * 60, end = start + minutes * 60 - 1;
            from = qvXTime::makeDTime(d.year, d.month, d.day, start / 3600, start / 60 % 60, 0, zone[0],
                                      zone[1]);
            to = qvXTime::makeDTime(d.year, d.month, d.day, end / 3600, end / 60 % 60, end % 60, zone[0],
                                    zone[1]);
            return true;
        }
    }
    return false;
}

// What a player finds in one exported file.
struct FileFacts {
    bool opened = false;
    double duration = 0;
    int64_t frames = 0;
    uintmax_t bytes = 0;
};

FileFacts Inspect(const std::string& path) {
    FileFacts f;
    std::error_code ec;
    f.bytes = fs::file_size(path, ec);
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return f;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        f.opened = true;
        f.duration = fmt->duration > 0 ? static_cast<double>(fmt->duration) / AV_TIME_BASE : 0;
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                f.frames = fmt->streams[i]->nb_frames;
    }
    avformat_close_input(&fmt);
    return f;
}

// CPU seconds of each thread of this process, by thread id, with its name.
std::map<int, std::pair<std::string, double>> ThreadCpu() {
    std::map<int, std::pair<std::string, double>> out;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return out;
    while (const dirent* e = readdir(dir)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0)
            continue;
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + std::to_string(tid) + "/comm"), name);
        // Besides the main thread, which only waits, the process runs the SDK's receiver.
        out[tid] = {tid == getpid() ? std::string("main") : "sdk receiver (" + name + ")", 0.0};
        std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string line;
        std::getline(f, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream in(line.substr(close + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14)
                utime = std::stoul(field);
            if (i == 15)
                stime = std::stoul(field);
        }
        out[tid].second = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    closedir(dir);
    return out;
}

std::string Clock(const _sDVR_DTIME& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    Flags flags(argc, argv,
                {{"stream", "cif-mpeg4"}, {"minutes", "60"}, {"audio", "0"}, {"folder", ""}, {"keep", "0"}});
    StreamKind kind{};
    if (!flags.Ok() || !ParseStreamKind(flags.Text("stream"), kind) || flags.Int("minutes") < 1 ||
        flags.Int("minutes") > 600) {
        std::fprintf(stderr, "%s%s", flags.Error().empty() ? "" : (flags.Error() + "\n").c_str(), kUsage);
        return 2;
    }
    const int minutes = flags.Int("minutes");
    const bool audio = flags.Int("audio") != 0;

    std::string folder = flags.Text("folder");
    if (folder.empty()) {
        char dirTemplate[] = "/tmp/ubo-backup-bench-XXXXXX";
        if (!mkdtemp(dirTemplate)) {
            std::fprintf(stderr, "backup: cannot make a folder under /tmp\n");
            return 1;
        }
        folder = dirTemplate;
    }
    fs::create_directories(folder);

    std::vector<std::string> recorderArgs = RecorderArgs(kind);
    recorderArgs.insert(recorderArgs.end(), {"--model", "2"}); // 4 cameras
    ubo::recorder::RecorderProcess recorder;
    if (!StartRecorder(recorder, recorderArgs, "backup"))
        return 1;

    Notes notes;
    dvrSocketStartUp();
    const DvrNotifyTarget target = notes.Target();
    const int h = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", &target, 5000);
    if (h < 0) {
        std::fprintf(stderr, "backup: login failed: %s\n", dvrErrorText(dvrGetLastError(-1)));
        return 1;
    }
    _sDVR_DTIME from{}, to{};
    if (!FindRecordedStretch(h, minutes, from, to)) {
        std::fprintf(stderr, "backup: no %d minutes recorded by all %d cameras in the recorder's history\n",
                     minutes, kCameras);
        return 1;
    }
    std::printf("backup: %s, %d cameras of ubo-recorder on loopback, %s to %s (%d min), audio %s, into %s, "
                "%u cores\n",
                StreamKindName(kind), kCameras, Clock(from).c_str(), Clock(to).c_str(), minutes,
                audio ? "on" : "off", folder.c_str(), std::thread::hardware_concurrency());
    std::fflush(stdout);

    _sDVR_SEARCH_BACKUP_ENTRY entries[DVR_MAX_CAMERAS] = {};
    for (int cam = 0; cam < kCameras; ++cam) {
        _sDVR_SEARCH_BACKUP_ENTRY& e = entries[cam];
        e.start = from;
        e.end = to;
        e.included = 1;
        e.option = audio ? 1 : 0;
        std::snprintf(e.folder, sizeof e.folder, "%s", folder.c_str());
        std::snprintf(e.name, sizeof e.name, "Bench_BACKUP_Camera_%d.avi", cam + 1);
        e.mark = DVR_BACKUP_MARK;
    }

    const auto threads0 = ThreadCpu();
    const double cpu0 = OwnCpuSeconds();
    const double rec0 = CpuSecondsOf(recorder.pid());
    const double t0 = MonotonicSeconds();
    const int rc = dvrStartSearchBackup(h, entries);
    if (rc != DVR_OK) {
        std::fprintf(stderr, "backup: dvrStartSearchBackup: %s\n", dvrErrorText(rc));
        return 1;
    }
    std::string why;
    const bool ok = notes.WaitForEnd(kCameras, std::chrono::seconds(3600), why);
    const double wall = MonotonicSeconds() - t0;
    const double cpu = OwnCpuSeconds() - cpu0;
    const double recorderCpu = CpuSecondsOf(recorder.pid()) - rec0;
    const auto threads1 = ThreadCpu();
    dvrClose(h);
    dvrSocketCleanUp();
    if (!ok) {
        std::fprintf(stderr, "backup: the backup did not complete: %s\n", why.c_str());
        return 1;
    }

    // The SDK leaves its files to the page cache, as any writer does; what the disk itself takes
    // to store them is shown apart.
    const double f0 = MonotonicSeconds();
    for (int cam = 0; cam < kCameras; ++cam) {
        const int fd = ::open((folder + "/" + entries[cam].name).c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    const double flushSeconds = MonotonicSeconds() - f0;

    double exported = 0; // seconds of recording in the files, per camera, summed
    uintmax_t bytes = 0;
    int64_t frames = 0;
    for (int cam = 0; cam < kCameras; ++cam) {
        const std::string path = folder + "/" + entries[cam].name;
        const FileFacts f = Inspect(path);
        if (!f.opened) {
            std::fprintf(stderr, "backup: %s does not open\n", path.c_str());
            return 1;
        }
        std::printf("  camera %d: %.1f s, %lld frames, %.1f MiB\n", cam + 1, f.duration,
                    static_cast<long long>(f.frames), static_cast<double>(f.bytes) / (1 << 20));
        exported += f.duration;
        bytes += f.bytes;
        frames += f.frames;
    }
    if (flags.Int("keep") == 0) {
        for (int cam = 0; cam < kCameras; ++cam) {
            fs::remove(folder + "/" + entries[cam].name);
            fs::remove(folder + "/" + entries[cam].name + ".sha256");
        }
        if (flags.Text("folder").empty())
            fs::remove(folder);
    }

    // The stretch of recording time exported: the cameras' files cover the same hour side by side.
    const double recorded = exported / kCameras;
    const double realtimeX = recorded / wall;
    const double cpuMsPerMin = 1000.0 * cpu / (recorded / 60.0);
    std::printf("wall: %.2f s for %.1f s of recording on each of %d cameras (%.1f camera-hours, %lld frames, "
                "%.1f MiB, %.1f MiB/s)\n",
                wall, recorded, kCameras, exported / 3600.0, static_cast<long long>(frames),
                static_cast<double>(bytes) / (1 << 20), static_cast<double>(bytes) / (1 << 20) / wall);
    std::printf("client: cpu %.2f s (%.1f %% of one core); %.1f ms per exported minute, %.1f ms per "
                "camera-minute\n",
                cpu, 100.0 * cpu / wall, cpuMsPerMin, cpuMsPerMin / kCameras);
    for (const auto& [tid, t] : threads1) {
        const auto it = threads0.find(tid);
        const double spent = t.second - (it == threads0.end() ? 0.0 : it->second.second);
        if (spent > 0.005)
            std::printf("  %-16s %7.2f s  %5.1f %% of one core\n", t.first.c_str(), spent,
                        100.0 * spent / wall);
    }
    std::printf("disk: %.2f s more to flush the files from the page cache (fsync, not counted)\n",
                flushSeconds);
    std::printf("recorder: cpu %.2f s (%.1f %% of one core)\n", recorderCpu, 100.0 * recorderCpu / wall);
    std::printf("backup: realtime_x=%.1f cpu_ms_per_min=%.1f\n", realtimeX, cpuMsPerMin);
    return 0;
}
