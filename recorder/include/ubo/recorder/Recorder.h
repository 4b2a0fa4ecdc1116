#pragma once
// A recorder on a TCP port: prepares its cameras and history, accepts clients (one Session each) and
// obeys the control channel. start() returns once the port is listening.

#include "ubo/recorder/RecorderState.h"
#include "ubo/recorder/Session.h"

#include <atomic>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ubo::recorder {

class ControlChannel;

class Recorder {
public:
    explicit Recorder(const RecorderConfig& cfg);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool start(std::string& error);
    void stop();
    int port() const { return port_.load(); }

    // Runs one control command ("disconnect power", "timezone 540 0", ...); returns the reply line
    // without its newline: "ok ..." or "error: ...". Safe from any thread.
    std::string control(const std::string& line);

private:
    void acceptLoop();
    void broadcast(const SessionCommand& c);
    // Events sessions raise for every client go out from the accept thread, which never waits
    // on a session while it holds the session list.
    void queueNotify(uint32_t code);
    void sendQueuedNotifies();
    std::string setupControl(const std::string& cmd, std::istream& in);
    bool listen(std::string& error);

    RecorderState st_;
    int listenFd_ = -1; // accept thread only, after start()
    int wake_ = -1;
    std::atomic<int> port_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> restart_{false};
    std::thread acceptThread_;
    std::mutex sessionsMutex_;
    std::vector<std::unique_ptr<Session>> sessions_; // guarded by sessionsMutex_
    std::unique_ptr<ControlChannel> control_;
    std::mutex notifyMutex_;
    std::vector<uint32_t> queuedNotifies_; // guarded by notifyMutex_
};

} // namespace ubo::recorder
