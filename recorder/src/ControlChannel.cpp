#include "ubo/recorder/ControlChannel.h"

#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ubo::recorder {

ControlChannel::ControlChannel(std::string path, Handler handler)
    : path_(std::move(path)), handler_(std::move(handler)) {}

ControlChannel::~ControlChannel() {
    stop();
}

bool ControlChannel::start(std::string& error) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    if (path_.size() >= sizeof sa.sun_path) {
        error = "control socket path is too long: " + path_;
        return false;
    }
    std::memcpy(sa.sun_path, path_.c_str(), path_.size() + 1);
    ::unlink(path_.c_str());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only the recorder's own user may steer it.
    const mode_t old = umask(0077);
    const bool ok =
        fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd_, 4) == 0;
    umask(old);
    if (!ok) {
        error = "cannot open the control socket " + path_ + ": " + std::strerror(errno);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return false;
    }
    wake_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
    return true;
}

void ControlChannel::stop() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0) {
        }
        thread_.join();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
        fd_ = -1;
    }
    if (wake_ >= 0)
        ::close(wake_);
    wake_ = -1;
}

void ControlChannel::run() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            continue;
        std::string buf;
        char tmp[512];
        bool open = true;
        while (open) {
            pollfd p[2] = {{c, POLLIN, 0}, {wake_, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR)
                break;
            if (p[1].revents & POLLIN) {
                ::close(c);
                return;
            }
            ssize_t n = ::recv(c, tmp, sizeof tmp, 0);
            if (n <= 0)
                break;
            buf.append(tmp, static_cast<size_t>(n));
            if (buf.size() > 4096)
                break; // no command is that long
            size_t nl;
            while ((nl = buf.find('\n')) != std::string::npos) {
                std::string line = buf.substr(0, nl);
                buf.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::string reply = handler_(line) + "\n";
                if (::send(c, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
                    open = false;
                    break;
                }
            }
        }
        ::close(c);
    }
}

} // namespace ubo::recorder
