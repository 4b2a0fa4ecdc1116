/*
 * Prepares the recorder's shared state, listens for clients and carries out the commands of the
 * local control channel. start settles the configuration, loads the picture loops, opens the port
 * and starts the accept thread, which adds client sessions and removes finished ones. control
 * answers one text line at a time, either by changing st_ or by posting a command to the sessions.
 * Work for the accept thread goes through a flag or a queue, with a write to wake_ to cut its poll
 * short. st_.mutex, sessionsMutex_ and notifyMutex_ guard the configuration, the session list and
 * the queue.
 */
#include "ubo/recorder/Recorder.h"

#include "ubo/protocol/CivilTime.h"
#include "ubo/protocol/Socket.h"
#include "ubo/recorder/ControlChannel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ubo::recorder {

namespace {

// A variable that is set but empty counts as missing. With neither of them the result is an empty
// path.
std::string defaultCacheDir() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        return std::string(x) + "/ubo-recorder";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.cache/ubo-recorder";
    return {};
}

// tm_gmtoff already includes daylight time, so that part is taken off again: a host two hours
// ahead of UTC in summer gives 120 minutes, split into a = 60 and b = 60. The daylight part is
// taken to be one hour.
void hostZone(int& a, int& b) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    b = tm.tm_isdst > 0 ? 60 : 0;
    a = static_cast<int>(tm.tm_gmtoff / 60) - b;
}

// Close reasons of the control channel and the detail word the client reads (kind << 16 | reason).
struct CloseReason {
    const char* name;
    uint32_t detail;
};
// The disconnect command looks its word up here. A new reason also has to be added to the help
// text and to the error text of that command, which both list the names.
constexpr CloseReason kCloseReasons[] = {
    {"ip", 0x10001},   {"format", 0x10002}, {"power", 0x10003},
    {"time", 0x10004}, {"remote", 0x20001}, {"plain", 0},
};

constexpr const char* kControlHelp =
    "ok commands: disconnect ip|format|power|time|remote|plain; notify CODE DETAIL [close]; "
    "timezone A B; title N TEXT; covert N 0|1; stall on|off; log-answers N|all; log-delay MS; corrupt N; "
    "refuse CODE; "
    "backup-session on|off; backup-fail; backup-break; restart; clients; ptz N; audio-in [save FILE]; "
    "audio-out; "
    "setup-dump FILE; setup-local on|off; setup-password ID PASSWORD; setup-owner";

} // namespace

Recorder::Recorder(const RecorderConfig& cfg) {
    st_.cfg = cfg;
}

Recorder::~Recorder() {
    stop();
}

// Once a port has been bound, port_ holds it and wins over the configured one. If the
// configuration says 0 and the system picks 41000, reopening after a restart asks for 41000 again,
// so clients find the recorder where it was.
bool Recorder::listen(std::string& error) {
    listenFd_ = proto::listenTcp(st_.cfg.bind, port_.load() ? port_.load() : st_.cfg.port);
    if (listenFd_ < 0) {
        error = "cannot listen on " + st_.cfg.bind + " port " + std::to_string(st_.cfg.port);
        return false;
    }
    port_ = proto::boundPort(listenFd_);
    return true;
}

// The order matters: titles, sizes and codecs must be final before the loops are made from them,
// and the port opens after all pictures are ready, so that no client meets half-built state.
bool Recorder::start(std::string& error) {
    if (st_.cfg.zoneGiven) {
        st_.zoneA = st_.cfg.zoneA;
        st_.zoneB = st_.cfg.zoneB;
    } else {
        hostZone(st_.zoneA, st_.zoneB);
    }
    // A setup saved before the recorder last stopped is its configuration now.
    if (st_.setup.init(st_.cfg, st_.cfg.stateDir)) {
        const SetupFacts facts = readSetupFacts(st_.setup.record(), st_.setup.layout());
        for (size_t c = 0; c < facts.titles.size(); ++c) {
            st_.cfg.cameras[c].title = facts.titles[c];
            st_.cfg.cameras[c].covert = facts.covert[c];
        }
        st_.cfg.accounts = facts.accounts;
    }
    st_.applyAudio(readSetupFacts(st_.setup.record(), st_.setup.layout()).audio);
    // The callback just queues the code. Clearing the session list holds sessionsMutex_ while each
    // session joins its thread, so a session thread that waited here for that mutex would never
    // end.
    st_.notifyAll = [this](uint32_t code) { queueNotify(code); };
    const int cams = st_.cfg.cameraCount();
    // Days are counted from the epoch, 86400 seconds each; the history reaches from historyDays
    // before today up to today.
    const int64_t today = st_.wallNow() / 86400;
    st_.history = std::make_unique<History>(cams, today - st_.cfg.historyDays, today);

    // Loops: from the cache when it has them, else encoded on two threads.
    const std::string cacheDir = st_.cfg.cacheDir.empty() ? defaultCacheDir() : st_.cfg.cacheDir;
    st_.loops.assign(cams, {});
    // Each camera has its own slot for its loop and its error, so the two threads never write to
    // the same element and need no lock.
    std::vector<std::string> errors(cams);
    std::atomic<int> nextCam{0};
    auto work = [&]() {
        // fetch_add hands each camera number out once. With four cameras the threads share 0 to 3,
        // and the numbers 4 and 5 end their loops.
        for (int c; (c = nextCam.fetch_add(1)) < cams;) {
            LoopSpec shape;
            shape.camera = c;
            shape.title = st_.cfg.cameras[c].title;
            st_.cfg.frameSize(c, shape.width, shape.height);
            shape.frames = st_.cfg.loopFrames;
            shape.codec = st_.cfg.codecOf(c);
            loadOrEncodeLoop(shape, cacheDir, st_.loops[c], errors[c]);
        }
    };
    std::thread helper(work);
    work();
    // The results may be read only after this join, since the helper can still be busy with its
    // last camera when work returns here.
    helper.join();
    for (int c = 0; c < cams; ++c)
        if (!errors[c].empty()) {
            error = "camera " + std::to_string(c + 1) + ": " + errors[c];
            return false;
        }

    st_.ptz.clear();
    st_.ptzScenes.assign(cams, {});
    for (int c = 0; c < cams; ++c) {
        // Cameras without a head get a null entry, which keeps the vector indexed by camera
        // number.
        st_.ptz.push_back(st_.cfg.cameras[c].ptz ? std::make_unique<PtzHead>() : nullptr);
        if (st_.ptz[c]) {
            // The loop's own shape, so that the head at home sees exactly the loop's picture.
            LoopSpec shape;
            shape.camera = c;
            shape.title = st_.cfg.cameras[c].title;
            st_.cfg.frameSize(c, shape.width, shape.height);
            shape.frames = st_.cfg.loopFrames;
            shape.codec = st_.cfg.codecOf(c);
            st_.ptzScenes[c] = buildPtzScene(shape);
        }
    }

    if (!listen(error))
        return false;
    // Non-blocking, because the accept loop reads until nothing is left and would otherwise hang
    // on the last read.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!st_.cfg.controlPath.empty()) {
        control_ = std::make_unique<ControlChannel>(st_.cfg.controlPath,
                                                    [this](const std::string& l) { return control(l); });
        if (!control_->start(error))
            return false;
    }
    acceptThread_ = std::thread([this] { acceptLoop(); });
    if (!st_.cfg.readyFile.empty()) {
        // The port is written under a temporary name and renamed once the stream is closed, so
        // whoever waits for the ready file never finds it empty or half written.
        const std::string tmp = st_.cfg.readyFile + ".tmp";
        {
            std::ofstream f(tmp);
            f << port_.load() << "\n";
        }
        std::rename(tmp.c_str(), st_.cfg.readyFile.c_str());
    }
    return true;
}

// A second call returns at once, which lets the destructor call this after an explicit stop. The
// control channel goes first so that no more commands come in, then the accept thread so that no
// session is added while the list is cleared.
void Recorder::stop() {
    if (stopping_.exchange(true))
        return;
    if (control_)
        control_->stop();
    if (acceptThread_.joinable()) {
        uint64_t one = 1;
        // stopping_ is already set, so a failed write merely means that the thread notices it
        // later, when its current wait runs out.
        if (::write(wake_, &one, sizeof one) < 0) {
        }
        acceptThread_.join();
    }
    {
        std::lock_guard lock(sessionsMutex_);
        sessions_.clear(); // each joins its thread
    }
    // The accept thread polls this socket and replaces it on a restart, so it is closed here after
    // that thread has been joined.
    proto::closeSocket(listenFd_);
    if (wake_ >= 0)
        ::close(wake_);
    wake_ = -1;
}

// Each turn handles a pending restart, waits up to 200 ms, sends queued notifications, accepts at
// most one client and drops the sessions that have finished.
void Recorder::acceptLoop() {
    while (!stopping_.load()) {
        if (restart_.exchange(false)) {
            // A restart: every client is dropped without a word and the port is closed for a moment.
            {
                std::lock_guard lock(sessionsMutex_);
                sessions_.clear();
            }
            proto::closeSocket(listenFd_);
            // Half a second in short steps, so that stop does not have to wait for the whole
            // pause.
            for (int i = 0; i < 10 && !stopping_.load(); ++i)
                ::usleep(50 * 1000);
            std::string error;
            // Opening the port is tried up to 50 times, 100 ms apart, before the loop goes on
            // without a listening socket.
            for (int tries = 0; tries < 50 && !stopping_.load() && !listen(error); ++tries)
                ::usleep(100 * 1000);
        }
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // Without a listening socket poll gets no descriptors and is a plain 200 ms wait that
        // returns 0, so the revents below are not looked at.
        int n = ::poll(fds, listenFd_ >= 0 ? 2 : 0, 200);
        if (n > 0 && (fds[1].revents & POLLIN)) {
            uint64_t v;
            // Reading sets the eventfd's counter back to zero, however many writes were made. It
            // comes before the queue is emptied: a code queued later leaves the counter set and
            // wakes the next poll.
            while (::read(wake_, &v, sizeof v) > 0) {
            }
        }
        sendQueuedNotifies();
        if (n > 0 && (fds[0].revents & POLLIN)) {
            int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                int one = 1;
                // Small messages go out at once instead of being held back to be joined with later
                // ones.
                setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // Listed before it runs, so a broadcast never misses a client that has logged in.
                std::lock_guard lock(sessionsMutex_);
                sessions_.push_back(std::make_unique<Session>(st_, c));
                sessions_.back()->start();
            }
        }
        std::lock_guard lock(sessionsMutex_);
        // Erasing a session joins its thread, which is why the ones still running are left alone.
        std::erase_if(sessions_, [](const std::unique_ptr<Session>& s) { return s->finished(); });
    }
}

void Recorder::queueNotify(uint32_t code) {
    {
        std::lock_guard lock(notifyMutex_);
        queuedNotifies_.push_back(code);
    }
    uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
        // The accept thread looks again within its poll period.
    }
}

void Recorder::sendQueuedNotifies() {
    std::vector<uint32_t> codes;
    {
        std::lock_guard lock(notifyMutex_);
        // Swapping empties the queue in one step, so the lock is not held during the broadcast and
        // other threads can go on queueing. Codes go out in the order they came.
        codes.swap(queuedNotifies_);
    }
    for (uint32_t code : codes)
        broadcast({SessionCommand::Kind::Notify, code, 0, false});
}

void Recorder::broadcast(const SessionCommand& c) {
    std::lock_guard lock(sessionsMutex_);
    for (auto& s : sessions_)
        s->post(c);
}

// The first word picks the command and the rest of the line is read from the same stream. Replies
// begin with "ok" or "error:", and a line that is refused by its argument check changes nothing.
std::string Recorder::control(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    auto onOff = [&](std::atomic<bool>& flag) -> std::string {
        std::string v;
        in >> v;
        if (v != "on" && v != "off")
            return "error: expected on or off";
        flag = v == "on";
        return "ok";
    };
    // Cameras are numbered from 1 in commands and from 0 in the vectors, so users of n subtract
    // one.
    auto camera = [&](int& n) { return static_cast<bool>(in >> n) && n >= 1 && n <= st_.cfg.cameraCount(); };
    if (cmd == "help" || cmd.empty())
        return kControlHelp;
    if (cmd == "disconnect") {
        std::string reason;
        in >> reason;
        for (const auto& r : kCloseReasons)
            if (reason == r.name) {
                // The final true ends the session after the message: "disconnect power" sends code
                // 101 with detail 0x10003 and closes.
                broadcast({SessionCommand::Kind::Notify, 101, r.detail, true});
                return "ok";
            }
        return "error: reason must be ip, format, power, time, remote or plain";
    }
    if (cmd == "notify") {
        uint32_t code = 0, detail = 0;
        std::string close;
        // Both numbers are read as decimal, so the detail 0x10003 has to be typed as 65539.
        if (!(in >> code >> detail))
            return "error: notify CODE DETAIL [close]";
        in >> close;
        broadcast({SessionCommand::Kind::Notify, code, detail, close == "close"});
        return "ok";
    }
    if (cmd == "timezone") {
        int a, b;
        if (!(in >> a >> b) || !proto::isValidZone(a, b))
            return "error: timezone A B (minutes)";
        {
            // Both parts change under one lock, so a reader that holds it never sees the new
            // offset with the old daylight part. Clients are told afterwards.
            std::lock_guard lock(st_.mutex);
            st_.zoneA = a;
            st_.zoneB = b;
        }
        broadcast({SessionCommand::Kind::Notify, 110, 0, false});
        return "ok";
    }
    if (cmd == "title") {
        int n;
        std::string title;
        if (!camera(n))
            return "error: title N TEXT";
        // The title is the rest of the line and may contain blanks. With no text after the number
        // it becomes empty, which is accepted.
        std::getline(in >> std::ws, title);
        if (title.size() > 12)
            return "error: a title has at most 12 characters";
        bool covert;
        {
            std::lock_guard lock(st_.mutex);
            st_.cfg.cameras[n - 1].title = title;
            // updateCamera wants title and covert flag together, so the one that does not change
            // is copied while the lock is held. The setup record is updated after the lock is
            // released, and the clients hear of it last.
            covert = st_.cfg.cameras[n - 1].covert;
        }
        st_.setup.updateCamera(n - 1, title, covert);
        broadcast({SessionCommand::Kind::Notify, 106, 0, false});
        return "ok";
    }
    if (cmd == "covert") {
        int n, v;
        if (!camera(n) || !(in >> v) || v < 0 || v > 1)
            return "error: covert N 0|1";
        std::string title;
        {
            std::lock_guard lock(st_.mutex);
            st_.cfg.cameras[n - 1].covert = v == 1;
            title = st_.cfg.cameras[n - 1].title;
        }
        st_.setup.updateCamera(n - 1, title, v == 1);
        broadcast({SessionCommand::Kind::Notify, 107, 0, false});
        return "ok";
    }
    if (cmd == "stall")
        return onOff(st_.stall);
    if (cmd == "log-answers") {
        std::string count;
        in >> count;
        // "all" is stored as -1. A negative number typed in is refused, so -1 cannot mean anything
        // else.
        int n = -1;
        if (count != "all" && !(std::istringstream(count) >> n && n >= 0))
            return "error: log-answers N|all";
        st_.logAnswers = n;
        return "ok";
    }
    if (cmd == "log-delay") {
        int ms = -1;
        if (!(in >> ms) || ms < 0 || ms > 10000)
            return "error: log-delay MS (0 to 10000)";
        st_.logDelayMs = ms;
        return "ok";
    }
    if (cmd == "backup-session")
        return onOff(st_.backupSession);
    if (cmd == "backup-fail") {
        st_.backupFail = true;
        return "ok";
    }
    if (cmd == "backup-break") {
        st_.backupBreak = true;
        return "ok";
    }
    if (cmd == "corrupt") {
        int n;
        if (!(in >> n) || n < 0)
            return "error: corrupt N";
        st_.corruptFrames = n;
        return "ok";
    }
    if (cmd == "refuse") {
        uint32_t code;
        if (!(in >> code))
            return "error: refuse CODE (0 accepts again)";
        st_.refuseCode = code;
        return "ok";
    }
    if (cmd == "restart") {
        // The accept thread owns the listening socket, so it does the restart; the "ok" here says
        // that it was asked for, not that it is done.
        restart_ = true;
        uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0) {
        }
        return "ok";
    }
    if (cmd == "ptz") {
        int n;
        if (!camera(n))
            return "error: ptz N";
        if (!st_.ptz[n - 1])
            return "error: camera " + std::to_string(n) + " has no PTZ line";
        const PtzPosition p = st_.ptz[n - 1]->position();
        // The replies are pan, tilt, zoom and focus as whole numbers, rounded to the nearest: 12.6
        // reads as 13.
        return "ok " + std::to_string(std::lround(p.pan)) + " " + std::to_string(std::lround(p.tilt)) + " " +
               std::to_string(std::lround(p.zoom)) + " " + std::to_string(std::lround(p.focus));
    }
    if (cmd.rfind("setup-", 0) == 0)
        return setupControl(cmd, in);
    if (cmd == "audio-in") {
        std::string verb, path;
        in >> verb;
        // Held until the file is written, so that the bytes saved and the count in the reply
        // belong together.
        std::lock_guard lock(st_.audioInMutex);
        if (verb.empty())
            return "ok " + std::to_string(st_.audioInBytes);
        std::getline(in >> std::ws, path);
        if (verb != "save" || path.empty())
            return "error: audio-in [save FILE]";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(st_.audioIn.data()),
                  static_cast<std::streamsize>(st_.audioIn.size()));
        // Closing flushes the buffer; a full disk may show up only then, so the stream is tested
        // afterwards.
        out.close();
        if (!out)
            return "error: cannot write " + path;
        return "ok " + std::to_string(st_.audioIn.size());
    }
    if (cmd == "audio-out") {
        // What the recorder's own loudspeaker plays of its cameras (it has none to be heard).
        const int channel = st_.audioMonitor.load();
        if (!st_.audioLive.load() || channel < 0 || channel >= st_.setup.layout().audioChannels)
            return "ok off";
        return "ok channel " + std::to_string(channel + 1);
    }
    if (cmd == "clients") {
        std::lock_guard lock(st_.mutex);
        return "ok " + std::to_string(st_.loggedIn);
    }
    return "error: unknown command " + cmd;
}

// Takes over from control with the stream already past the command's name, so the first thing read
// here is the command's own argument.
std::string Recorder::setupControl(const std::string& cmd, std::istream& in) {
    if (cmd == "setup-dump") {
        std::string path;
        std::getline(in >> std::ws, path);
        if (path.empty())
            return "error: setup-dump FILE";
        std::string error;
        if (!st_.setup.dump(path, error))
            return "error: " + error;
        return "ok " + std::to_string(st_.setup.layout().size);
    }
    if (cmd == "setup-local") {
        // The recorder's own administrator takes the setup over: whoever held it hears 104.
        std::string v;
        in >> v;
        if (v != "on" && v != "off")
            return "error: setup-local on|off";
        // The setup changes hands before the broadcast, so it is already taken when clients hear
        // of it. Giving it back with "off" sends nothing.
        st_.setup.takeLocal(v == "on");
        if (v == "on")
            broadcast({SessionCommand::Kind::Notify, 104, 0, false});
        return "ok";
    }
    if (cmd == "setup-password") {
        // The recorder's administrator changes an account's password at the recorder.
        std::string id, password;
        if (!(in >> id >> password) || password.size() > 31)
            return "error: setup-password ID PASSWORD";
        {
            // The lock covers the search as well as the change, because the iterator must stay
            // valid. It is released before the setup record is updated.
            std::lock_guard lock(st_.mutex);
            auto it = std::find_if(st_.cfg.accounts.begin(), st_.cfg.accounts.end(),
                                   [&](const Account& a) { return a.id == id; });
            if (it == st_.cfg.accounts.end())
                return "error: no account " + id;
            it->password = password;
        }
        if (!st_.setup.updatePassword(id, password))
            return "error: the setup record has no account " + id;
        return "ok";
    }
    if (cmd == "setup-owner") {
        // Two reserved values stand for nobody and for the recorder itself; whatever else is found
        // here counts as a client.
        const uint64_t owner = st_.setup.owner();
        return owner == kNoOwner ? "ok none" : owner == kRecorderOwner ? "ok recorder" : "ok client";
    }
    return "error: unknown command " + cmd;
}

} // namespace ubo::recorder
