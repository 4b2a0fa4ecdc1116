// Four recorders of 16 cameras each at their full frame budgets, through the client's real path
// (SDK, four connection threads, the display thread): the client's CPU, the age of the frames
// shown from their arrival in the SDK to their pixels in the composition, and the frames the SDK
// dropped because the client fell behind.

#include "BenchCommon.h"
#include "FrameAge.h"
#include "StandInClient.h"
#include "display/CDirectXDisplay.h"
#include "qvdvrsdk.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QApplication>
#include <array>
#include <cstdio>
#include <thread>

using namespace bench;

namespace {
constexpr char kUsage[] = "usage: live64 [--seconds N] [--stream d1-h264|cif-mpeg4] [--warmup N]\n";
constexpr int kRecorders = 4;
} // namespace

int main(int argc, char** argv) {
    Flags flags(argc, argv, {{"seconds", "20"}, {"stream", "d1-h264"}, {"warmup", "3"}});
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

    FrameAgeProbe::Install();
    std::array<ubo::recorder::RecorderProcess, kRecorders> recorders;
    std::vector<int> ports;
    for (auto& r : recorders) {
        if (!StartRecorder(r, RecorderArgs(kind), std::string("live64 (") + StreamKindName(kind) + ")"))
            return 1;
        ports.push_back(r.port());
    }
    std::printf("live64: %s, %d recorders of 16 cameras, %d s measured after %d s, %u cores\n",
                StreamKindName(kind), kRecorders, seconds, flags.Int("warmup"),
                std::thread::hardware_concurrency());
    std::fflush(stdout);

    StandInClient client;
    std::string error;
    if (!client.Connect(ports, error)) {
        std::fprintf(stderr, "live64: %s\n", error.c_str());
        return 1;
    }
    // The operator watches four cameras of each recorder; every camera's stream still arrives and
    // is decoded, the others' frames are taken and passed over.
    client.ShowFirstCamerasOfEach(16 / kRecorders);
    for (int s = 0; s < kRecorders; ++s)
        FrameAgeProbe::SetShown(client.Handle(s), client.ShownMask(s));
    if (!RunEventsUntil([&] { return client.Display().FramesDrawn() > 64; }, 30000)) {
        std::fprintf(stderr, "live64: no pictures reached the display\n");
        return 1;
    }
    NameSdkReceiverThreads();
    RunEventsFor(flags.Int("warmup") * 1000);

    std::array<DvrStats, kRecorders> before{};
    for (int s = 0; s < kRecorders; ++s)
        dvrGetStats(client.Handle(s), &before[s]);
    const auto threads0 = ThreadTimes();
    std::array<double, kRecorders> rec0{};
    for (int s = 0; s < kRecorders; ++s)
        rec0[s] = CpuSecondsOf(recorders[s].pid());
    const double cpu0 = OwnCpuSeconds();
    const double t0 = MonotonicSeconds();
    FrameAgeProbe::Begin();
    RunEventsFor(seconds * 1000);
    const FrameAgeWindow w = FrameAgeProbe::End();
    const double wall = MonotonicSeconds() - t0;
    const double cpu = OwnCpuSeconds() - cpu0;
    const std::string threads = ThreadTimeReport(threads0, ThreadTimes(), wall);
    double recorderCpu = 0;
    for (int s = 0; s < kRecorders; ++s)
        recorderCpu += CpuSecondsOf(recorders[s].pid()) - rec0[s];

    unsigned long long dropped = 0, delivered = 0, errors = 0;
    std::string perRecorder;
    bool allConnected = true;
    for (int s = 0; s < kRecorders; ++s) {
        DvrStats after{};
        dvrGetStats(client.Handle(s), &after);
        const auto d = after.framesDropped - before[s].framesDropped;
        dropped += d;
        delivered += after.framesDelivered - before[s].framesDelivered;
        errors += after.decodeErrors - before[s].decodeErrors;
        perRecorder += (perRecorder.empty() ? "" : ", ") + std::to_string(d);
        allConnected = allConnected && client.Connected(s);
    }
    client.Close();

    const Spread age = SpreadOf(w.agesMs);
    std::printf("client: cpu %.2f s (%.1f %% of one core) over %.1f s\n", cpu, 100.0 * cpu / wall, wall);
    std::printf("%s", threads.c_str());
    std::printf(
        "  frames: %llu taken (%.1f/s), %llu of shown cameras, %llu drawn, %llu not drawn, %llu drawn again; "
        "sdk delivered %llu, dropped %llu (by recorder: %s), decode errors %llu\n",
        static_cast<unsigned long long>(w.taken), static_cast<double>(w.taken) / wall,
        static_cast<unsigned long long>(w.takenShown), static_cast<unsigned long long>(w.drawn),
        static_cast<unsigned long long>(w.takenShown > w.drawn ? w.takenShown - w.drawn : 0),
        static_cast<unsigned long long>(w.drawnAgain), delivered, dropped, perRecorder.c_str(), errors);
    std::printf(
        "  age of shown frames, arrival in the SDK to the composition: p50 %.1f ms, p99 %.1f ms, max %.1f ms "
        "(%zu frames)\n",
        age.p50, age.p99, age.max, age.count);
    std::printf("recorders: cpu %.2f s (%.1f %% of one core) together\n", recorderCpu,
                100.0 * recorderCpu / wall);
    if (!allConnected)
        std::printf("live64: a recorder was disconnected during the run\n");
    std::printf("live64: cpu_pct=%.1f age_p99_ms=%.1f dropped=%llu\n", 100.0 * cpu / wall, age.p99, dropped);
    return allConnected ? 0 : 1;
}
