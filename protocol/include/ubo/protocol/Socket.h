#pragma once
// Thin POSIX socket helpers shared by the SDK and the recorder. No exceptions; -1 on failure.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ubo::proto {

enum class ConnectError { None, Resolve, Refused, Timeout, Cancelled, Other };

// Connects within timeoutMs; returns the socket (blocking mode, TCP_NODELAY set) or -1. With a
// wakeFd (-1 for none) it gives up (Cancelled) as soon as that descriptor is readable, before or
// while it waits for the peer; the name lookup itself is not interrupted.
int connectTcp(const std::string& host, int port, int timeoutMs, ConnectError& error, int wakeFd = -1);

// Listens on address:port (port 0 picks a free one); returns the socket or -1.
int listenTcp(const std::string& address, int port, int backlog = 16);
int boundPort(int fd);

// Sends everything, retrying short writes; false when the peer is gone.
bool sendAll(int fd, const void* data, size_t len);

// Waits until fd is readable: 1 readable, 0 timeout, -1 error.
int waitReadable(int fd, int timeoutMs);
// The same, ending with kWoken as soon as wakeFd is readable (-1 for none), whatever fd does.
constexpr int kWoken = -2;
int waitReadable(int fd, int timeoutMs, int wakeFd);

void closeSocket(int& fd);

} // namespace ubo::proto
