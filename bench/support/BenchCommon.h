#pragma once
// What the client benchmarks share: CPU clocks, percentiles, flags, the two stream kinds they run,
// and starting recorders with them.

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ubo::recorder {
class RecorderProcess;
}

namespace bench {

// User plus system CPU seconds: of another process so far (from /proc), of this process, of the
// calling thread.
double CpuSecondsOf(pid_t pid);
double OwnCpuSeconds();
double ThreadCpuSeconds();
double MonotonicSeconds();

// Median, 99th percentile and maximum of a sample; zeros for an empty one.
struct Spread {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    std::size_t count = 0;
};
Spread SpreadOf(std::vector<double> values);

// "--name value" flags; every flag a program takes is named up front, so a mistyped one stops it.
class Flags {
public:
    Flags(int argc, char** argv, const std::map<std::string, std::string>& defaults);
    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    std::string Text(const std::string& name) const { return m_values.at(name); }
    int Int(const std::string& name) const;

private:
    std::map<std::string, std::string> m_values;
    bool m_ok = true;
    std::string m_error;
};

// The streams the benchmarks compare: PAL CIF (352 x 288) in MPEG-4 Part 2, the recorder's
// default, and PAL D1 (704 x 576) in H.264.
enum class StreamKind { CifMpeg4, D1H264 };
bool ParseStreamKind(const std::string& text, StreamKind& kind);
const char* StreamKindName(StreamKind kind);

// Where the benchmarks' recorders keep their encoded loops (the tests' cache, so one encoding
// serves both), and the recorder settings of a stream kind, the cache included.
std::string LoopCacheDir();
std::vector<std::string> RecorderArgs(StreamKind kind);

// Starts a recorder; when it does not come up, says so with the recorder's own words (a recorder
// that does not know a setting names it) and returns false.
bool StartRecorder(ubo::recorder::RecorderProcess& recorder, const std::vector<std::string>& args,
                   const std::string& what);

// Runs the event loop of the calling thread for a while, or until pred holds (checked every
// 10 ms); returns pred's last answer.
void RunEventsFor(int ms);
bool RunEventsUntil(const std::function<bool()>& pred, int guardMs);

} // namespace bench
