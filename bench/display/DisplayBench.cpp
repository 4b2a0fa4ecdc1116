// How many frames a second the YUV display draws into 16 divisions, for 352x288 and 704x576
// packed 4:2:2 sources, with libswscale's fast bilinear and bilinear scaling:
//  - Scaler: the bare conversion and scaling into the division of a composition image (the floor
//    any display pays);
//  - DisplayThread: the whole hand-off as a connection thread does it (write the shared packet
//    under the display's mutex, post WM_FRAME_READY) and the display thread's drawing with the
//    on-screen texts on (or off: osd:0), one frame in flight at a time.
//  - RgbScaler: the RGB display's own fixed-point scaler (BgrScaler) beside libswscale's bilinear
//    on the same bottom-up B, G, R pictures (sws:1), each into its division;
//  - RgbDisplayThread: the same hand-off to the RGB display, whose frames are bottom-up B, G, R
//    pictures (the connection thread's conversion is not counted, as it is not for the YUV path).
// The thread rows also report display_cpu_us: the processor time the display thread spent per frame
// (the process's time less the producing thread's), which stays put when other work on the machine
// stretches the wall-clock rate.
// The scaler rows also report alias_swing: how much of a detail too fine for the division survives
// as false stripes (0 to 200; lower is better).
#include "app/DivisionModel.h"
#include "app/MessagePosting.h"
#include "display/BgrScaler.h"
#include "display/CDirectXDisplay.h"
#include "display/CRGBDisplayThread.h"

#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr WinRect kArea{88, 78, 936, 722}; // the main window's live video area, 848 x 644

// A moving gradient, so the scaler never sees a flat picture.
std::vector<std::uint8_t> Picture(int width, int height, int seed) {
    std::vector<std::uint8_t> p(std::size_t(width) * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 2) {
            std::uint8_t* px = p.data() + (std::size_t(y) * width + x) * 2;
            px[0] = std::uint8_t(16 + (x + y + seed) % 220);
            px[1] = std::uint8_t(64 + (x + seed) % 128);
            px[2] = std::uint8_t(16 + (x + 1 + y + seed) % 220);
            px[3] = std::uint8_t(64 + (y + seed) % 128);
        }
    return p;
}

// Fine vertical stripes (a 3-pixel period, beyond what a 212-pixel division can show) shrunk into
// a division: the swing of the result. A filtering scaler greys them out; a sampling one passes
// them at full swing as false coarser stripes (aliasing).
double AliasSwing(YuvScaler::Algorithm algorithm, int width, int height) {
    std::vector<std::uint8_t> stripes(std::size_t(width) * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            stripes[(std::size_t(y) * width + x) * 2] = (x % 3 == 0) ? 226 : (x % 3 == 1) ? 26 : 126;
            stripes[(std::size_t(y) * width + x) * 2 + 1] = 128;
        }
    QImage out(212, 160, QImage::Format_RGB32);
    YuvScaler scaler(algorithm);
    scaler.Scale(stripes.data(), width * 2, width, height, out.bits(), int(out.bytesPerLine()), 212, 160);
    int low = 255, high = 0;
    for (int x = 0; x < 212; ++x) {
        low = std::min(low, qGreen(out.pixel(x, 80)));
        high = std::max(high, qGreen(out.pixel(x, 80)));
    }
    return high - low;
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The processor time of the threads other than this one (the display thread, the Qt threads being
// idle), from its creation.
struct OtherThreadsCpu {
    double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    double self = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    double Elapsed() const {
        return (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) -
               (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - self);
    }
};

YuvScaler::Algorithm AlgorithmOf(const benchmark::State& state) {
    return state.range(2) ? YuvScaler::Algorithm::Bilinear : YuvScaler::Algorithm::FastBilinear;
}

void Scaler(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int shown = (height == 576 || height == 480) ? height / 2 : height;
    SharedState s;
    LayoutDivisions(s, 16, {0, 0, 848, 643});
    QImage composition(848, 643, QImage::Format_RGB32);
    const auto picture = Picture(width, height, 0);
    YuvScaler scaler(AlgorithmOf(state));
    int division = 0;
    for (auto _ : state) {
        const WinRect r = s.divisions[division].rect.Load();
        std::uint8_t* dst = composition.bits() + std::size_t(r.top) * composition.bytesPerLine() + r.left * 4;
        scaler.Scale(picture.data(), width * 2, width, shown, dst, int(composition.bytesPerLine()), r.Width(),
                     r.Height());
        division = (division + 1) % 16;
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["alias_swing"] = AliasSwing(AlgorithmOf(state), width, shown);
}

void DisplayThread(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    SharedState s;
    RecorderEntry entry{};
    entry.slot = 0;
    entry.cameraCount = 16;
    s.recorders[0] = &entry;
    s.SetMode(ViewMode::Live);
    const bool osd = state.range(3) != 0;
    s.osdName = osd;
    s.osdDate = osd;
    s.osdResolution = osd;
    s.osdServerName = osd;
    for (int c = 0; c < 16; ++c) {
        s.divisions[c].assigned = 1;
        s.divisions[c].slot = c;
        s.channels[c].division = c;
        s.channels[c].active = 1;
        s.channelLabels.SetLive(c, QStringLiteral("Server:Ubo Server"),
                                QStringLiteral("Camera %1").arg(c + 1));
    }
    CDirectXDisplay::SetScalerAlgorithm(AlgorithmOf(state));
    CDirectXDisplay display(s, nullptr, kArea, false);
    CDirectXDisplay::SetScalerAlgorithm(YuvScaler::kDefaultAlgorithm);
    if (!display.Start()) {
        state.SkipWithError("the display did not start");
        return;
    }
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(Picture(width, height, i * 7));

    int frame = 0;
    const OtherThreadsCpu cpu;
    for (auto _ : state) {
        const int drawn = display.FramesDrawn();
        {
            std::lock_guard lock(display.FrameMutex());
            SharedFramePacket& p = FramePacket();
            p.handle = 1;
            p.slot = 0;
            std::memset(&p.header, 0, sizeof p.header);
            p.header.camera = std::uint8_t(frame % 16);
            p.header.width = std::uint16_t(width);
            p.header.height = std::uint16_t(height);
            p.header.time = {2024, 0, 3, 7, 9, 5, 0, 0, std::uint8_t(frame / 25 % 60), {}};
            const auto& picture = pictures[frame % pictures.size()];
            std::memcpy(p.picture, picture.data(), picture.size());
            PostToThread(&display, WM_FRAME_READY, 0, reinterpret_cast<std::intptr_t>(&p));
        }
        while (display.FramesDrawn() == drawn)
            QThread::yieldCurrentThread();
        ++frame;
    }
    const double displayCpu = cpu.Elapsed();
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["display_cpu_us"] =
        displayCpu * 1e6 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    display.Stop();
}

// A moving gradient of bottom-up B, G, R pixels.
std::vector<std::uint8_t> BgrPicture(int width, int height, int seed) {
    std::vector<std::uint8_t> p(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.data() + (std::size_t(y) * width + x) * 3;
            px[0] = std::uint8_t((x + seed) % 256);
            px[1] = std::uint8_t((y + seed) % 256);
            px[2] = std::uint8_t((x + y + seed) % 256);
        }
    return p;
}

// The alias swing of the RGB scalers: the stripes of AliasSwing as B, G, R.
double RgbAliasSwing(bool sws, int width, int height) {
    std::vector<std::uint8_t> stripes(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                stripes[(std::size_t(y) * width + x) * 3 + c] = (x % 3 == 0) ? 226 : (x % 3 == 1) ? 26 : 126;
    QImage out(212, 160, QImage::Format_RGB32);
    YuvScaler swscale(YuvScaler::Algorithm::Bilinear);
    BgrScaler own;
    if (sws)
        swscale.ScaleBgrBottomUp(stripes.data(), width, height, height, out.bits(), int(out.bytesPerLine()),
                                 212, 160);
    else
        own.Scale(stripes.data(), width, height, height, out.bits(), int(out.bytesPerLine()), 212, 160);
    int low = 255, high = 0;
    for (int x = 0; x < 212; ++x) {
        low = std::min(low, qGreen(out.pixel(x, 80)));
        high = std::max(high, qGreen(out.pixel(x, 80)));
    }
    return high - low;
}

void RgbScaler(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool sws = state.range(2) != 0;
    const int shown = (height == 576 || height == 480) ? height / 2 : height;
    SharedState s;
    LayoutDivisions(s, 16, {0, 0, 848, 643});
    QImage composition(848, 643, QImage::Format_RGB32);
    const auto picture = BgrPicture(width, height, 0);
    YuvScaler swscale(YuvScaler::Algorithm::Bilinear);
    BgrScaler own;
    int division = 0;
    for (auto _ : state) {
        const WinRect r = s.divisions[division].rect.Load();
        std::uint8_t* dst = composition.bits() + std::size_t(r.top) * composition.bytesPerLine() + r.left * 4;
        if (sws)
            swscale.ScaleBgrBottomUp(picture.data(), width, height, shown, dst,
                                     int(composition.bytesPerLine()), r.Width(), r.Height());
        else
            own.Scale(picture.data(), width, height, shown, dst, int(composition.bytesPerLine()), r.Width(),
                      r.Height());
        division = (division + 1) % 16;
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["alias_swing"] = RgbAliasSwing(sws, width, shown);
}

void RgbDisplayThread(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    SharedState s;
    RecorderEntry entry{};
    entry.slot = 0;
    entry.cameraCount = 16;
    s.recorders[0] = &entry;
    s.cameraInfo.Set(0, _sDVR_CAMERA_INFO{});
    s.displayMode = static_cast<int>(DisplayMode::Rgb);
    s.SetMode(ViewMode::Live);
    const bool osd = state.range(3) != 0;
    s.osdName = osd;
    s.osdDate = osd;
    s.osdResolution = osd;
    s.osdServerName = osd;
    for (int c = 0; c < 16; ++c) {
        s.divisions[c].assigned = 1;
        s.divisions[c].slot = c;
        s.channels[c].division = c;
        s.channels[c].active = 1;
        s.channelLabels.SetLive(c, QStringLiteral("Server:Ubo Server"),
                                QStringLiteral("Camera %1").arg(c + 1));
    }
    CRGBDisplayThread display(s, nullptr);
    display.SetLiveArea({0, 0, kArea.Width(), kArea.Height()}, false);
    if (!display.Start()) {
        state.SkipWithError("the display did not start");
        return;
    }
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(BgrPicture(width, height, i * 7));

    int frame = 0;
    const OtherThreadsCpu cpu;
    for (auto _ : state) {
        const int drawn = display.FramesDrawn();
        {
            std::lock_guard lock(display.FrameMutex());
            SharedFramePacket& p = FramePacket();
            p.handle = 1;
            p.slot = 0;
            std::memset(&p.header, 0, sizeof p.header);
            p.header.camera = std::uint8_t(frame % 16);
            p.header.width = std::uint16_t(width);
            p.header.height = std::uint16_t(height);
            p.header.time = {2024, 0, 3, 7, 9, 5, 0, 0, std::uint8_t(frame / 25 % 60), {}};
            const auto& picture = pictures[frame % pictures.size()];
            std::memcpy(p.picture, picture.data(), picture.size());
            PostToThread(&display, WM_FRAME_READY, 0, reinterpret_cast<std::intptr_t>(&p));
        }
        while (display.FramesDrawn() == drawn)
            QThread::yieldCurrentThread();
        ++frame;
    }
    const double displayCpu = cpu.Elapsed();
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["display_cpu_us"] =
        displayCpu * 1e6 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    display.Stop();
}

void RgbSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "bilinear", "osd"});
    for (auto size : {std::pair{352, 288}, std::pair{704, 576}})
        for (int osd : {1, 0})
            b->Args({size.first, size.second, 1, osd});
    b->MinTime(1.0);
}

void RgbScalerSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "sws"});
    for (auto size : {std::pair{352, 288}, std::pair{704, 576}})
        for (int sws : {0, 1})
            b->Args({size.first, size.second, sws});
    b->MinTime(1.0);
}

void ScalerSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "bilinear"});
    for (auto size : {std::pair{352, 288}, std::pair{704, 576}})
        for (int bilinear : {0, 1})
            b->Args({size.first, size.second, bilinear});
    b->MinTime(1.0);
}

void ThreadSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "bilinear", "osd"});
    for (auto size : {std::pair{352, 288}, std::pair{704, 576}}) {
        for (int bilinear : {0, 1})
            b->Args({size.first, size.second, bilinear, 1});
        b->Args({size.first, size.second, 1, 0});
    }
    b->MinTime(1.0);
}

BENCHMARK(Scaler)->Apply(ScalerSizes);
BENCHMARK(RgbScaler)->Apply(RgbScalerSizes);
BENCHMARK(DisplayThread)->Apply(ThreadSizes)->UseRealTime();
BENCHMARK(RgbDisplayThread)->Apply(RgbSizes)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
