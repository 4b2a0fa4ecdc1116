#include "BenchCommon.h"

#include "ubo/recorder/RecorderProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace bench {

namespace {
double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double RusageSeconds(int who) {
    rusage r{};
    getrusage(who, &r);
    return Seconds(r.ru_utime) + Seconds(r.ru_stime);
}

// The value at rank p (0 to 1) of a sorted sample, by the nearest rank.
double Rank(const std::vector<double>& sorted, double p) {
    const auto n = sorted.size();
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(n)));
    return sorted[std::clamp<std::size_t>(i, 1, n) - 1];
}
} // namespace

double CpuSecondsOf(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream in(line.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    // Fields counted from the state (3): utime is 14, stime 15.
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14)
            utime = std::stoul(field);
        if (i == 15)
            stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
    return RusageSeconds(RUSAGE_SELF);
}

double ThreadCpuSeconds() {
    return RusageSeconds(RUSAGE_THREAD);
}

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Spread SpreadOf(std::vector<double> values) {
    Spread s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.p50 = Rank(values, 0.5);
    s.p99 = Rank(values, 0.99);
    s.max = values.back();
    return s;
}

Flags::Flags(int argc, char** argv, const std::map<std::string, std::string>& defaults) : m_values(defaults) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0 || !m_values.count(arg.substr(2)) || i + 1 >= argc) {
            m_ok = false;
            m_error = "unknown flag or missing value: " + arg;
            return;
        }
        m_values[arg.substr(2)] = argv[++i];
    }
}

int Flags::Int(const std::string& name) const {
    return std::atoi(m_values.at(name).c_str());
}

bool ParseStreamKind(const std::string& text, StreamKind& kind) {
    if (text == "cif-mpeg4")
        kind = StreamKind::CifMpeg4;
    else if (text == "d1-h264")
        kind = StreamKind::D1H264;
    else
        return false;
    return true;
}

const char* StreamKindName(StreamKind kind) {
    return kind == StreamKind::D1H264 ? "d1-h264" : "cif-mpeg4";
}

std::string LoopCacheDir() {
    return UBO_BENCH_LOOP_CACHE;
}

std::vector<std::string> RecorderArgs(StreamKind kind) {
    std::vector<std::string> args = {"--cache-dir", LoopCacheDir()};
    if (kind == StreamKind::D1H264)
        args.insert(args.end(), {"--codec", "h264", "--resolution", "704x576"});
    return args;
}

bool StartRecorder(ubo::recorder::RecorderProcess& recorder, const std::vector<std::string>& args,
                   const std::string& what) {
    if (recorder.start(args))
        return true;
    std::string joined;
    for (const auto& a : args)
        joined += " " + a;
    std::fprintf(stderr, "%s: ubo-recorder did not start with%s\n%s", what.c_str(), joined.c_str(),
                 recorder.log().c_str());
    return false;
}

void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunEventsUntil(const std::function<bool()>& pred, int guardMs) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < guardMs)
        RunEventsFor(10);
    return pred();
}

} // namespace bench
