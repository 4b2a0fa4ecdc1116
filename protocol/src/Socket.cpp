/*
 * Wraps IPv4 TCP sockets: connecting with a timeout, listening, sending a whole buffer and waiting
 * for input. Functions that open a socket return a descriptor the caller must close, or -1 after
 * closing whatever they had opened. A wait can also be given a wake descriptor, which ends it
 * early when it becomes readable; nothing here reads from that descriptor, so it stays readable
 * until its owner drains it.
 */
#include "ubo/protocol/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ubo::proto {

namespace {

// Turns off Nagle's algorithm so small messages aren't held back waiting for an acknowledgement.
void setNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool setBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

} // namespace

namespace {

bool readable(int wakeFd) {
    if (wakeFd < 0)
        return false;
    // A zero timeout makes this a check that never waits.
    pollfd p{wakeFd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

} // namespace

int connectTcp(const std::string& host, int port, int timeoutMs, ConnectError& error, int wakeFd) {
    error = ConnectError::None;
    if (port <= 0 || port > 65535) {
        error = ConnectError::Resolve;
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) {
        error = ConnectError::Resolve;
        return -1;
    }
    // Name lookup can block and doesn't watch wakeFd, so a wake that came during it is picked up
    // here before a socket is opened.
    if (readable(wakeFd)) {
        freeaddrinfo(res);
        error = ConnectError::Cancelled;
        return -1;
    }
    int fd = socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        freeaddrinfo(res);
        error = ConnectError::Other;
        return -1;
    }
    // Non-blocking mode lets connect return at once with EINPROGRESS, so that the poll below can
    // apply the timeout and the wake.
    setBlocking(fd, false);
    int rc = connect(fd, res->ai_addr, res->ai_addrlen);
    freeaddrinfo(res);
    if (rc != 0 && errno != EINPROGRESS) {
        error = errno == ECONNREFUSED ? ConnectError::Refused : ConnectError::Other;
        ::close(fd);
        return -1;
    }
    if (rc != 0) {
        pollfd p[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        int n;
        do {
            // After a signal the wait starts again with the full timeout, so the total can exceed
            // timeoutMs.
            n = poll(p, wakeFd >= 0 ? 2 : 1, timeoutMs);
        } while (n < 0 && errno == EINTR);
        if (n == 0) {
            error = ConnectError::Timeout;
            ::close(fd);
            return -1;
        }
        // Cancelling wins even if the connection completed in the same poll. Without a wakeFd the
        // second entry isn't polled and its revents keeps the initial 0.
        if (n > 0 && (p[1].revents & POLLIN)) {
            error = ConnectError::Cancelled;
            ::close(fd);
            return -1;
        }
        // A socket turns writable on failure as well as on success; SO_ERROR tells which.
        int soErr = 0;
        socklen_t len = sizeof soErr;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
        if (n < 0 || soErr != 0) {
            error = soErr == ECONNREFUSED ? ConnectError::Refused : ConnectError::Other;
            ::close(fd);
            return -1;
        }
    }
    // Callers get a blocking socket; sendAll depends on that, since it treats EAGAIN as a failure.
    setBlocking(fd, true);
    setNoDelay(fd);
    return fd;
}

int listenTcp(const std::string& address, int port, int backlog) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // Only a numeric dotted IPv4 address is accepted here; a host name fails.
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tells which port the system picked when listenTcp was given port 0.
int boundPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return -1;
    return ntohs(sa.sin_port);
}

bool sendAll(int fd, const void* data, size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process. A send may take only part: if 600 of 1000 bytes go, the loop continues
        // with 400. After false, some bytes may already be sent.
        ssize_t n = ::send(fd, p, len, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

int waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    // A hangup or socket error also counts as 1, so the caller's next read finds it.
    return n == 0 ? 0 : 1;
}

int waitReadable(int fd, int timeoutMs, int wakeFd) {
    if (wakeFd < 0)
        return waitReadable(fd, timeoutMs);
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int n;
    do {
        n = poll(p, 2, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    // The wake is reported first when both are ready; data on fd stays there for a later call.
    return (p[1].revents & POLLIN) ? kWoken : 1;
}

void closeSocket(int& fd) {
    if (fd >= 0)
        ::close(fd);
    // Resetting the caller's variable makes a second call do nothing, rather than close a
    // descriptor number that has since been reused.
    fd = -1;
}

} // namespace ubo::proto
