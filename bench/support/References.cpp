#include "References.h"

#include "BenchCommon.h"
#include "ubo/recorder/RecorderConfig.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;
using ubo::recorder::EncodedLoop;

namespace {

std::map<std::string, fs::file_time_type> Listing(const std::string& dir) {
    std::map<std::string, fs::file_time_type> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        files[e.path().filename().string()] = e.last_write_time(ec);
    return files;
}

bool IsH264(const EncodedLoop& loop) {
    return loop.codec == ubo::proto::Codec::H264;
}

// 480- and 576-line pictures are two fields; the display shows the first.
bool TwoFields(int height) {
    return height == 480 || height == 576;
}

double ThreadCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Decoder {
    AVCodecContext* ctx = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    std::vector<uint8_t> padded;
    ~Decoder() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
};

} // namespace

bool LoadRecorderLoops(const std::vector<std::string>& recorderArgs, std::vector<EncodedLoop>& loops,
                       std::string& error) {
    using namespace ubo::recorder;
    std::vector<const char*> argv = {"ubo-recorder"};
    for (const auto& a : recorderArgs)
        argv.push_back(a.c_str());
    RecorderConfig cfg;
    if (parseArgs(static_cast<int>(argv.size()), argv.data(), cfg, error) != ArgsResult::Run)
        return false;
    const auto before = Listing(cfg.cacheDir);
    // The recorder's own recipe for its loops (Recorder::start).
    loops.assign(cfg.cameraCount(), {});
    for (int c = 0; c < cfg.cameraCount(); ++c) {
        LoopSpec shape;
        shape.camera = c;
        shape.title = cfg.cameras[c].title;
        cfg.frameSize(c, shape.width, shape.height);
        shape.frames = cfg.loopFrames;
        shape.codec = cfg.codecOf(c);
        if (!loadOrEncodeLoop(shape, cfg.cacheDir, loops[c], error))
            return false;
    }
    if (Listing(cfg.cacheDir) != before) {
        error = "the loops were not all in the recorder's cache " + cfg.cacheDir + ": they were encoded anew";
        return false;
    }
    return true;
}

std::vector<std::string> WriteStreamFiles(const std::vector<EncodedLoop>& loops, const std::string& dir,
                                          int frames) {
    std::vector<std::string> paths;
    for (std::size_t c = 0; c < loops.size(); ++c) {
        const EncodedLoop& loop = loops[c];
        const std::string path = dir + "/camera" + std::to_string(c + 1) + (IsH264(loop) ? ".h264" : ".m4v");
        std::ofstream f(path, std::ios::binary);
        // Each pass starts with the loop's key frame and its in-band headers.
        for (int written = 0; written < frames;)
            for (std::size_t i = 0; i < loop.frames.size() && written < frames; ++i, ++written)
                f.write(reinterpret_cast<const char*>(loop.frames[i].data()),
                        static_cast<std::streamsize>(loop.frames[i].size()));
        paths.push_back(path);
    }
    return paths;
}

HarnessResult RunBareHarness(const std::vector<EncodedLoop>& loops, long frames, double framesPerSecond) {
    HarnessResult r;
    const int cameras = static_cast<int>(loops.size());
    std::vector<std::unique_ptr<Decoder>> decoders;
    for (const EncodedLoop& loop : loops) {
        auto d = std::make_unique<Decoder>();
        const AVCodec* codec = avcodec_find_decoder(IsH264(loop) ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4);
        d->ctx = avcodec_alloc_context3(codec);
        d->ctx->thread_count = 1;
        if (avcodec_open2(d->ctx, codec, nullptr) != 0)
            return r;
        d->pkt = av_packet_alloc();
        d->frame = av_frame_alloc();
        const int shownLines = TwoFields(loop.height) ? loop.height / 2 : loop.height;
        d->sws = sws_getContext(loop.width, shownLines, AV_PIX_FMT_YUV420P, kCellWidth, kCellHeight,
                                AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        decoders.push_back(std::move(d));
    }
    // The composition, with room below for the SIMD blocks libswscale writes past a row.
    const int stride = kAreaWidth * 4;
    std::vector<uint8_t> image(static_cast<std::size_t>(stride) * (kAreaHeight + 1) + 4096);
    std::vector<int> next(cameras, 0);

    double decodeCpu = 0, scaleCpu = 0;
    const double cpu0 = ThreadCpuSeconds();
    const double t0 = MonotonicSeconds();
    for (long i = 0; i < frames; ++i) {
        const double due = framesPerSecond > 0 ? t0 + static_cast<double>(i) / framesPerSecond : 0;
        const double wait = due > 0 ? due - MonotonicSeconds() : 0;
        if (wait > 0) {
            timespec ts{static_cast<time_t>(wait), static_cast<long>((wait - static_cast<long>(wait)) * 1e9)};
            while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
            }
        }
        const int c = static_cast<int>(i % cameras);
        Decoder& d = *decoders[c];
        const EncodedLoop& loop = loops[c];
        const std::vector<uint8_t>& data = loop.frames[next[c]];
        next[c] = (next[c] + 1) % static_cast<int>(loop.frames.size());

        const double a = ThreadCpuNow();
        d.padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE);
        std::copy(data.begin(), data.end(), d.padded.begin());
        std::fill(d.padded.begin() + static_cast<long>(data.size()), d.padded.end(), 0);
        d.pkt->data = d.padded.data();
        d.pkt->size = static_cast<int>(data.size());
        const bool sent = avcodec_send_packet(d.ctx, d.pkt) == 0;
        d.pkt->data = nullptr;
        d.pkt->size = 0;
        av_frame_unref(d.frame);
        if (!sent || avcodec_receive_frame(d.ctx, d.frame) != 0) {
            ++r.errors;
            continue;
        }
        const double b = ThreadCpuNow();
        const bool fields = TwoFields(d.frame->height);
        const uint8_t* src[4] = {d.frame->data[0], d.frame->data[1], d.frame->data[2], nullptr};
        const int srcStride[4] = {d.frame->linesize[0] * (fields ? 2 : 1),
                                  d.frame->linesize[1] * (fields ? 2 : 1),
                                  d.frame->linesize[2] * (fields ? 2 : 1), 0};
        uint8_t* dst[4] = {image.data() + static_cast<std::size_t>((c / 4) * kCellHeight) * stride +
                               (c % 4) * kCellWidth * 4,
                           nullptr, nullptr, nullptr};
        const int dstStride[4] = {stride, 0, 0, 0};
        const int shown = fields ? d.frame->height / 2 : d.frame->height;
        if (sws_scale(d.sws, src, srcStride, 0, shown, dst, dstStride) != kCellHeight)
            ++r.errors;
        const double e = ThreadCpuNow();
        decodeCpu += b - a;
        scaleCpu += e - b;
        ++r.frames;
    }
    r.wallSeconds = MonotonicSeconds() - t0;
    r.cpuSeconds = ThreadCpuSeconds() - cpu0;
    if (r.frames > 0) {
        r.decodeMsPerFrame = decodeCpu * 1000.0 / static_cast<double>(r.frames);
        r.scaleMsPerFrame = scaleCpu * 1000.0 / static_cast<double>(r.frames);
    }
    return r;
}

FfmpegResult RunFfmpeg(const std::vector<std::string>& files, const EncodedLoop& shape, int framesPerCamera,
                       int cameraRate, const std::string& logPath) {
    FfmpegResult r;
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error"};
    for (const std::string& f : files)
        args.insert(args.end(), {"-threads", "1", "-f", IsH264(shape) ? "h264" : "m4v", "-framerate",
                                 std::to_string(cameraRate), "-i", f});
    std::string graph;
    const std::string cell = std::string(TwoFields(shape.height) ? "field=top," : "") +
                             "scale=" + std::to_string(kCellWidth) + ":" + std::to_string(kCellHeight) +
                             ":flags=bilinear,format=bgra";
    for (std::size_t i = 0; i < files.size(); ++i)
        graph += "[" + std::to_string(i) + ":v]" + cell + "[c" + std::to_string(i) + "];";
    for (std::size_t i = 0; i < files.size(); ++i)
        graph += "[c" + std::to_string(i) + "]";
    graph += "xstack=inputs=" + std::to_string(files.size()) + ":grid=4x4[out]";
    args.insert(args.end(), {"-filter_complex_threads", "1", "-filter_complex", graph, "-map", "[out]",
                             "-frames:v", std::to_string(framesPerCamera), "-f", "null", "-"});
    for (const auto& a : args)
        r.command += (r.command.empty() ? "" : " ") +
                     (a.find_first_of(" [;|") != std::string::npos ? "'" + a + "'" : a);

    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const double t0 = MonotonicSeconds();
    const int rc = posix_spawnp(&pid, "ffmpeg", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        r.error = "ffmpeg could not be started (scripts/install-deps.sh installs it)";
        return r;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    r.wallSeconds = MonotonicSeconds() - t0;
    r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!r.ok)
        r.error = "ffmpeg failed; see " + logPath;
    return r;
}

} // namespace bench
