#pragma once
// Starts a real ubo-recorder for a test: on 127.0.0.1, on a free port, with its control channel in
// a private temporary folder, and stops it again (SIGTERM) when destroyed. Encoded picture loops are
// kept in one cache folder of the build tree, so only the first recorder of a build encodes them.

#include <string>
#include <sys/types.h>
#include <vector>

namespace ubo::recorder {

class RecorderProcess {
public:
    RecorderProcess() = default;
    ~RecorderProcess();
    RecorderProcess(const RecorderProcess&) = delete;
    RecorderProcess& operator=(const RecorderProcess&) = delete;

    // extraArgs are further flags ("--model", "13", ...); configText, when not empty, is written to
    // a file passed with --config. False when the recorder did not come up (see log()).
    bool start(const std::vector<std::string>& extraArgs = {}, const std::string& configText = {});
    // SIGTERM and wait; true when it exited with status 0.
    bool stop();
    // SIGKILL and wait: the recorder dies without closing anything itself, as at a power cut.
    // True when there was a recorder to kill.
    bool kill();
    // Starts the recorder last started again, with the same flags and on the same port, so
    // clients that knew it find it there. False when it did not come up.
    bool startAgain();

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Sends one control command and returns the reply line ("ok ..." or "error: ...").
    std::string control(const std::string& command) const;
    // What the recorder printed.
    std::string log() const;

    static std::string binaryPath();

private:
    bool spawn(const std::vector<std::string>& extraArgs, const std::string& configText, int port);
    // Reaps the process after a signal; returns its wait status.
    int reap();

    pid_t pid_ = -1;
    int port_ = 0;
    int lastPort_ = 0;
    std::vector<std::string> lastArgs_;
    bool lastHadConfig_ = false;
    std::string dir_;
};

} // namespace ubo::recorder
