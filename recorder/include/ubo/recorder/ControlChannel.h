#pragma once
// The control channel: a local (Unix-domain) stream socket on which tests send one command a line
// and read one reply line. Its own thread serves one connection at a time.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace ubo::recorder {

class ControlChannel {
public:
    using Handler = std::function<std::string(const std::string&)>;
    ControlChannel(std::string path, Handler handler);
    ~ControlChannel();
    bool start(std::string& error);
    void stop();

private:
    void run();
    std::string path_;
    Handler handler_;
    int fd_ = -1;
    int wake_ = -1;
    std::thread thread_;
};

} // namespace ubo::recorder
