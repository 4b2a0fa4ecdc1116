// How the SDK keeps up with one 16-camera recorder: frames per second delivered through
// dvrPeekFrame/dvrGetFrame, the age of a frame from its arrival (decoded, queued) to dvrGetFrame,
// frames dropped, and the CPU the recorder spends serving the stream. The recorder's own budget is
// the yardstick: a PAL recorder sends at most 100 frames a second across the stream.

#include "qvdvrsdk.h"
#include "ubo/recorder/RecorderProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// User plus system CPU seconds of a process so far.
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    std::istringstream in(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14)
            utime = std::stoul(field);
        if (i == 15)
            stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void liveSixteenCameras(benchmark::State& state, const std::vector<std::string>& recorderArgs) {
    ubo::recorder::RecorderProcess recorder;
    if (!recorder.start(recorderArgs)) {
        state.SkipWithError("ubo-recorder did not start");
        return;
    }
    dvrSocketStartUp();
    const int h = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000);
    if (h < 0 || dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0) != DVR_OK) {
        state.SkipWithError("login or live stream failed");
        return;
    }
    std::vector<uint8_t> buf(DVR_MAX_VIDEO_BYTES);
    const double seconds = static_cast<double>(state.range(0));
    long frames = 0;
    double cpu = 0, elapsed = 0;
    for (auto _ : state) {
        // Let the stream settle before measuring.
        _sDVR_FRAME_HEADER hdr{};
        for (int i = 0; i < 50; ++i)
            if (dvrPeekFrame(h, &hdr, 5000) == DVR_OK)
                dvrGetFrame(h, buf.data(), &hdr, DVR_FORMAT_YUV420, 1, 5000);
        DvrStats before{};
        dvrGetStats(h, &before);
        const double cpu0 = cpuSeconds(recorder.pid());
        const auto t0 = std::chrono::steady_clock::now();
        while ((elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()) <
               seconds) {
            if (dvrPeekFrame(h, &hdr, 1000) != DVR_OK)
                continue;
            if (dvrGetFrame(h, buf.data(), &hdr, DVR_FORMAT_YUV420, 1, 1000) == DVR_OK)
                ++frames;
        }
        cpu = cpuSeconds(recorder.pid()) - cpu0;
        DvrStats after{};
        dvrGetStats(h, &after);
        const double delivered = static_cast<double>(after.framesDelivered - before.framesDelivered);
        state.counters["frames_per_s"] = static_cast<double>(frames) / elapsed;
        state.counters["age_avg_ms"] =
            delivered > 0 ? static_cast<double>(after.ageSumUs - before.ageSumUs) / delivered / 1000.0 : 0;
        state.counters["age_max_ms"] = static_cast<double>(after.ageMaxUs) / 1000.0;
        state.counters["dropped"] = static_cast<double>(after.framesDropped - before.framesDropped);
        state.counters["decode_errors"] = static_cast<double>(after.decodeErrors);
        state.counters["recorder_cpu_pct"] = 100.0 * cpu / elapsed;
    }
    dvrClose(h);
}

void BM_LiveSixteenCameras(benchmark::State& state) {
    liveSixteenCameras(state, {});
}

// The heaviest stream a recorder of the family sends: sixteen D1 cameras in H.264.
void BM_LiveSixteenCamerasH264D1(benchmark::State& state) {
    liveSixteenCameras(state, {"--codec", "h264", "--resolution", "704x576"});
}

BENCHMARK(BM_LiveSixteenCameras)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_LiveSixteenCamerasH264D1)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
