// Sixteen cameras of one recorder at its full frame budget in 16 divisions, through the client's
// real path (SDK, connection thread, display thread), against two yardsticks fed the same streams:
// a bare libavcodec + libswscale harness and ffmpeg's xstack. Prints CPU time of each and the age
// of frames from their arrival in the SDK to their pixels in the composition.

#include "BenchCommon.h"
#include "FrameAge.h"
#include "References.h"
#include "StandInClient.h"
#include "display/CDirectXDisplay.h"
#include "qvdvrsdk.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace bench;

namespace {

constexpr char kUsage[] = "usage: live16 [--seconds N] [--stream cif-mpeg4|d1-h264] [--warmup N]\n";

struct ClientFigures {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double recorderCpuSeconds = 0;
    FrameAgeWindow ages;
    DvrStats sdk{};
    std::string threads;
};

bool RunClient(const ubo::recorder::RecorderProcess& recorder, int seconds, int warmup, ClientFigures& out) {
    StandInClient client;
    std::string error;
    if (!client.Connect({recorder.port()}, error)) {
        std::fprintf(stderr, "live16: %s\n", error.c_str());
        return false;
    }
    // Every division with pictures, then the stream left to settle.
    if (!RunEventsUntil([&] { return client.Display().FramesDrawn() > 64; }, 30000)) {
        std::fprintf(stderr, "live16: no pictures reached the display\n");
        return false;
    }
    NameSdkReceiverThreads();
    RunEventsFor(warmup * 1000);

    const int handle = client.Handle(0);
    DvrStats before{};
    dvrGetStats(handle, &before);
    const auto threads0 = ThreadTimes();
    const double cpu0 = OwnCpuSeconds();
    const double rec0 = CpuSecondsOf(recorder.pid());
    const double t0 = MonotonicSeconds();
    FrameAgeProbe::Begin();
    RunEventsFor(seconds * 1000);
    out.ages = FrameAgeProbe::End();
    out.wallSeconds = MonotonicSeconds() - t0;
    out.cpuSeconds = OwnCpuSeconds() - cpu0;
    out.recorderCpuSeconds = CpuSecondsOf(recorder.pid()) - rec0;
    out.threads = ThreadTimeReport(threads0, ThreadTimes(), out.wallSeconds);
    DvrStats after{};
    dvrGetStats(handle, &after);
    out.sdk.framesDelivered = after.framesDelivered - before.framesDelivered;
    out.sdk.framesDropped = after.framesDropped - before.framesDropped;
    out.sdk.decodeErrors = after.decodeErrors - before.decodeErrors;
    out.sdk.ageSumUs = after.ageSumUs - before.ageSumUs;
    out.sdk.ageMaxUs = after.ageMaxUs;
    const bool stillConnected = client.Connected(0);
    client.Close();
    if (!stillConnected)
        std::fprintf(stderr, "live16: the recorder was disconnected during the run\n");
    return stillConnected;
}

} // namespace

int main(int argc, char** argv) {
    Flags flags(argc, argv, {{"seconds", "20"}, {"stream", "cif-mpeg4"}, {"warmup", "3"}});
    StreamKind kind{};
    if (!flags.Ok() || !ParseStreamKind(flags.Text("stream"), kind) || flags.Int("seconds") < 1) {
        std::fprintf(stderr, "%s%s", flags.Error().empty() ? "" : (flags.Error() + "\n").c_str(), kUsage);
        return 2;
    }
    const int seconds = flags.Int("seconds");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    const std::vector<std::string> recorderArgs = RecorderArgs(kind);
    FrameAgeProbe::Install();
    ClientFigures client;
    {
        ubo::recorder::RecorderProcess recorder;
        if (!StartRecorder(recorder, recorderArgs, std::string("live16 (") + StreamKindName(kind) + ")"))
            return 1;
        std::printf("live16: %s, one recorder of 16 cameras, %d s measured after %d s, %u cores\n",
                    StreamKindName(kind), seconds, flags.Int("warmup"), std::thread::hardware_concurrency());
        std::fflush(stdout);
        if (!RunClient(recorder, seconds, flags.Int("warmup"), client))
            return 1;
    }
    const FrameAgeWindow& w = client.ages;
    const Spread age = SpreadOf(w.agesMs);
    const double wall = client.wallSeconds;
    std::printf("client: cpu %.2f s (%.1f %% of one core) over %.1f s\n", client.cpuSeconds,
                100.0 * client.cpuSeconds / wall, wall);
    std::printf("%s", client.threads.c_str());
    std::printf(
        "  frames: %llu taken (%.1f/s), %llu drawn, %llu drawn again, %llu not drawn; sdk dropped %llu, "
        "decode errors %llu\n",
        static_cast<unsigned long long>(w.taken), static_cast<double>(w.taken) / wall,
        static_cast<unsigned long long>(w.drawn), static_cast<unsigned long long>(w.drawnAgain),
        static_cast<unsigned long long>(w.takenShown > w.drawn ? w.takenShown - w.drawn : 0),
        static_cast<unsigned long long>(client.sdk.framesDropped),
        static_cast<unsigned long long>(client.sdk.decodeErrors));
    std::printf(
        "  age, arrival in the SDK to the composition: p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu frames)\n",
        age.p50, age.p99, age.max, age.count);
    std::printf("  of which arrival to dvrGetFrame (DvrStats): avg %.1f ms, max %.1f ms\n",
                client.sdk.framesDelivered ? static_cast<double>(client.sdk.ageSumUs) / 1000.0 /
                                                 static_cast<double>(client.sdk.framesDelivered)
                                           : 0.0,
                static_cast<double>(client.sdk.ageMaxUs) / 1000.0);
    std::printf("recorder: cpu %.2f s (%.1f %% of one core)\n", client.recorderCpuSeconds,
                100.0 * client.recorderCpuSeconds / wall);
    std::fflush(stdout);

    // The yardsticks: the same loops, as many frames, at the same rate.
    std::vector<ubo::recorder::EncodedLoop> loops;
    std::string error;
    if (!LoadRecorderLoops(recorderArgs, loops, error)) {
        std::fprintf(stderr, "live16: %s\n", error.c_str());
        return 1;
    }
    const long frames = static_cast<long>(w.taken + client.sdk.framesDropped);
    const HarnessResult harness = RunBareHarness(loops, frames, static_cast<double>(frames) / wall);
    std::printf(
        "harness: cpu %.2f s (%.1f %% of one core) over %.1f s, %ld frames, %ld errors; per frame: decode "
        "%.2f ms, scale %.2f ms\n",
        harness.cpuSeconds, 100.0 * harness.cpuSeconds / harness.wallSeconds, harness.wallSeconds,
        harness.frames, harness.errors, harness.decodeMsPerFrame, harness.scaleMsPerFrame);
    // Waking for each frame costs beyond the work itself; the same frames back to back show how much.
    const HarnessResult burst = RunBareHarness(loops, frames, 0);
    std::printf("  the same unpaced (for comparison only): cpu %.2f s over %.1f s\n", burst.cpuSeconds,
                burst.wallSeconds);
    std::fflush(stdout);

    char dirTemplate[] = "/tmp/ubo-live16-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate) ? dirTemplate : "/tmp";
    const int perCamera = static_cast<int>((frames + 15) / 16);
    const auto files = WriteStreamFiles(loops, dir, perCamera);
    const int cameraRate = std::max(1, static_cast<int>(std::lround(static_cast<double>(perCamera) / wall)));
    const FfmpegResult ffmpeg = RunFfmpeg(files, loops[0], perCamera, cameraRate, dir + "/ffmpeg.log");
    if (!ffmpeg.ok) {
        std::ifstream log(dir + "/ffmpeg.log");
        std::stringstream text;
        text << log.rdbuf();
        std::fprintf(stderr, "live16: %s\n%s\ncommand: %s\n", ffmpeg.error.c_str(), text.str().c_str(),
                     ffmpeg.command.c_str());
        return 1;
    }
    std::filesystem::remove_all(dir);
    std::printf("ffmpeg: cpu %.2f s over %.1f s (unpaced), %d frames of 848x644 from %d per camera\n",
                ffmpeg.cpuSeconds, ffmpeg.wallSeconds, perCamera, perCamera);
    std::printf("  %s\n", ffmpeg.command.c_str());
    std::printf("live16: cpu_vs_harness=%.2f cpu_vs_ffmpeg=%.2f age_p50_ms=%.1f age_p99_ms=%.1f\n",
                client.cpuSeconds / harness.cpuSeconds, client.cpuSeconds / ffmpeg.cpuSeconds, age.p50,
                age.p99);
    return 0;
}
