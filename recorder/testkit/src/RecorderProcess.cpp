#include "ubo/recorder/RecorderProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ubo::recorder {

std::string RecorderProcess::binaryPath() {
    return UBO_RECORDER_BINARY;
}

RecorderProcess::~RecorderProcess() {
    stop();
    if (!dir_.empty()) {
        for (const char* f : {"/ready", "/control", "/recorder.cfg", "/recorder.log"})
            ::unlink((dir_ + f).c_str());
        ::rmdir(dir_.c_str());
    }
}

bool RecorderProcess::start(const std::vector<std::string>& extraArgs, const std::string& configText) {
    return spawn(extraArgs, configText, 0);
}

bool RecorderProcess::startAgain() {
    if (lastPort_ <= 0)
        return false;
    // The configuration file, if any, is still in the private folder.
    return spawn(lastArgs_, {}, lastPort_);
}

bool RecorderProcess::spawn(const std::vector<std::string>& extraArgs, const std::string& configText,
                            int port) {
    if (pid_ > 0)
        return false;
    if (dir_.empty()) {
        char tmpl[] = "/tmp/ubo-recorder-XXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        dir_ = tmpl;
    }
    ::unlink((dir_ + "/ready").c_str());
    std::vector<std::string> args = {binaryPath(),      "--port",       std::to_string(port),   "--bind",
                                     "127.0.0.1",       "--ready-file", dir_ + "/ready",        "--control",
                                     dir_ + "/control", "--cache-dir",  UBO_RECORDER_TEST_CACHE};
    if (port == 0) {
        lastHadConfig_ = !configText.empty();
        if (lastHadConfig_)
            std::ofstream(dir_ + "/recorder.cfg") << configText;
    }
    if (lastHadConfig_) {
        args.push_back("--config");
        args.push_back(dir_ + "/recorder.cfg");
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string logPath = dir_ + "/recorder.log";
    posix_spawn_file_actions_addopen(&fa, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    // Hang guard only: a recorder comes up in a second or two.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream ready(dir_ + "/ready");
        if (ready >> port_ && port_ > 0) {
            lastPort_ = port_;
            lastArgs_ = extraArgs;
            return true;
        }
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

bool RecorderProcess::stop() {
    if (pid_ <= 0)
        return false;
    ::kill(pid_, SIGTERM);
    const int status = reap();
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RecorderProcess::kill() {
    if (pid_ <= 0)
        return false;
    ::kill(pid_, SIGKILL);
    reap();
    return true;
}

int RecorderProcess::reap() {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    pid_ = -1;
    port_ = 0;
    return r > 0 ? status : -1;
}

std::string RecorderProcess::control(const std::string& command) const {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "error: no socket";
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    const std::string path = dir_ + "/control";
    std::memcpy(sa.sun_path, path.c_str(), std::min(path.size() + 1, sizeof sa.sun_path - 1));
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return "error: cannot reach the control channel";
    }
    const std::string line = command + "\n";
    std::string reply;
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        char c;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
            reply.push_back(c);
    }
    ::close(fd);
    return reply;
}

std::string RecorderProcess::log() const {
    std::ifstream f(dir_ + "/recorder.log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace ubo::recorder
