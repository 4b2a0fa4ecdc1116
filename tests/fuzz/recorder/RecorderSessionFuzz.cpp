// Fuzz target: the recorder's side of the protocol: what ubo-recorder reads from a client. A real
// recorder (4 cameras, two of them with PTZ heads) listens on loopback; each input is one client
// connection. The first byte says who connects:
//   0: the administrator logs in properly, then the rest of the input follows as the client's bytes
//   1: the same as an account without setup rights
//   2: the rest of the input is all the client sends, from the first byte of its login on
// The connection's sending side is closed after the input, and the recorder must then end it.
//
// Beyond reading safely, every message the recorder answers with must be well formed for the
// client's decoders, whatever the requests were. Setup records in the input are also read with the
// recorder's reader in every layout, not only the layout of this recorder's model.

#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "ubo/protocol/Auth.h"
#include "ubo/protocol/Messages.h"
#include "ubo/protocol/SetupMessages.h"
#include "ubo/protocol/Socket.h"
#include "ubo/recorder/Recorder.h"
#include "ubo/recorder/SetupStore.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

using namespace ubo;

struct Login {
    const char* user;
    const char* password;
};
constexpr Login kAdministrator{"ADMIN", "1234"};
constexpr Login kViewer{"GUEST", "4321"};

recorder::Recorder* g_recorder = nullptr;

// Every message the recorder sends decodes as the client reads it.
void CheckAnswer(std::uint16_t type, std::span<const std::uint8_t> p) {
    bool ok = true;
    switch (static_cast<proto::MsgType>(type)) {
    case proto::MsgType::ServerHello: {
        proto::ServerHello m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::LoginReply: {
        proto::LoginReply m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::Reply: {
        proto::Reply m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::StreamInfo: {
        proto::StreamInfo m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::VideoFrame: {
        proto::VideoFrame m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::AudioFrame: {
        proto::AudioFrame m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::StreamEnd: {
        proto::StreamEnd m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::BackupCameraEnd: {
        proto::BackupCameraEnd m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::Notify: {
        proto::Notify m;
        ok = decode(p, m);
        break;
    }
    case proto::MsgType::Refused: {
        proto::Refused m;
        ok = decode(p, m);
        break;
    }
    default:
        ok = false;
        break;
    }
    FUZZ_CHECK(ok, "the recorder sent a message the client cannot decode");
}

// The recorder's end of a connection as the client sees it.
class Connection {
public:
    explicit Connection(int fd) : m_fd(fd) {}
    ~Connection() { proto::closeSocket(m_fd); }

    // Reads until a message of the type came (true), or the recorder closed (false).
    bool WaitFor(proto::MsgType wanted, std::vector<std::uint8_t>& payload) {
        for (;;) {
            std::uint16_t type;
            std::span<const std::uint8_t> p;
            proto::MessageReader::Status s;
            while ((s = m_reader.next(type, p)) == proto::MessageReader::Status::Message) {
                CheckAnswer(type, p);
                if (type == static_cast<std::uint16_t>(wanted)) {
                    payload.assign(p.begin(), p.end());
                    return true;
                }
            }
            FUZZ_CHECK(s == proto::MessageReader::Status::NeedMore, "the recorder's stream is malformed");
            if (proto::waitReadable(m_fd, 10000) != 1 || !ReadSome())
                return false;
        }
    }

    // Sends the bytes and closes the sending side while taking in everything the recorder answers,
    // until it closes the connection.
    void SendAndDrain(std::span<const std::uint8_t> bytes) {
        std::size_t sent = 0;
        bool open = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (sent == bytes.size() && open) {
                ::shutdown(m_fd, SHUT_WR);
                open = false;
            }
            pollfd fd{m_fd, static_cast<short>(POLLIN | (open ? POLLOUT : 0)), 0};
            int ready;
            do // libFuzzer's timer interrupts waits now and then
                ready = ::poll(&fd, 1, 1000);
            while (ready < 0 && errno == EINTR);
            FUZZ_CHECK(ready >= 0 && std::chrono::steady_clock::now() < deadline,
                       "the recorder does not end a connection its client closed");
            if (fd.revents & POLLOUT) {
                const ssize_t n =
                    ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    sent = bytes.size(); // the recorder closed first
            }
            if (fd.revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!ReadSome())
                    return;
                std::uint16_t type;
                std::span<const std::uint8_t> p;
                proto::MessageReader::Status s;
                while ((s = m_reader.next(type, p)) == proto::MessageReader::Status::Message)
                    CheckAnswer(type, p);
                FUZZ_CHECK(s == proto::MessageReader::Status::NeedMore, "the recorder's stream is malformed");
            }
        }
    }

    void Send(const std::vector<std::uint8_t>& bytes) {
        FUZZ_CHECK(proto::sendAll(m_fd, bytes.data(), bytes.size()), "the recorder closed during the login");
    }

private:
    bool ReadSome() {
        const auto room = m_reader.writable();
        const ssize_t n = ::recv(m_fd, room.data(), room.size(), MSG_DONTWAIT);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        if (n == 0)
            return false;
        m_reader.commit(static_cast<std::size_t>(n));
        return true;
    }

    int m_fd;
    proto::MessageReader m_reader;
};

// Setup records in the client's bytes, read in every layout.
void ReadSetupRecords(std::span<const std::uint8_t> bytes) {
    static proto::MessageReader reader;
    reader.reset();
    auto room = reader.writable();
    const std::size_t n = std::min(room.size(), bytes.size());
    std::memcpy(room.data(), bytes.data(), n);
    reader.commit(n);
    std::uint16_t type;
    std::span<const std::uint8_t> p;
    while (reader.next(type, p) == proto::MessageReader::Status::Message) {
        proto::SetupSet set;
        if (type == static_cast<std::uint16_t>(proto::MsgType::SetupSet) && decode(p, set)) {
            const recorder::SetupFacts facts = recorder::readSetupFacts(
                set.record, proto::setupLayout(static_cast<proto::SetupKind>(set.kind)));
            for (const recorder::Account& a : facts.accounts)
                FUZZ_CHECK(!a.id.empty() && a.group >= 1 && a.group <= 3,
                           "an account read with no ID or no group");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    recorder::RecorderConfig cfg;
    cfg.model = 2; // 4 cameras
    cfg.accounts = {{kAdministrator.user, kAdministrator.password, 1}, {kViewer.user, kViewer.password, 3}};
    cfg.zoneGiven = true;
    cfg.historyDays = 2;
    cfg.loopFrames = 4;
    cfg.port = 0;
    cfg.maxClients = 4;
    cfg.cacheDir = FuzzSandbox() + "/loops";
    // Every other input is a malformed message the recorder closes the connection over: the
    // reports of them would bury what matters in the run's output.
    cfg.logLevel = recorder::LogLevel::Quiet;
    static recorder::Recorder recorder(cfg);
    std::string error;
    if (!recorder.start(error)) {
        std::fprintf(stderr, "the recorder did not start: %s\n", error.c_str());
        std::abort();
    }
    g_recorder = &recorder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const int who = in.U8() % 3;
    const auto rest = in.Rest();
    ReadSetupRecords(rest);

    proto::ConnectError connectError;
    const int fd = proto::connectTcp("127.0.0.1", g_recorder->port(), 5000, connectError);
    FUZZ_CHECK(fd >= 0, "the recorder does not take a connection");
    Connection connection(fd);
    std::vector<std::uint8_t> payload;
    FUZZ_CHECK(connection.WaitFor(proto::MsgType::ServerHello, payload), "no greeting from the recorder");
    if (who < 2) {
        proto::ServerHello hello;
        FUZZ_CHECK(decode(payload, hello), "the greeting does not decode");
        const Login& login = who == 0 ? kAdministrator : kViewer;
        proto::LoginRequest request;
        request.user = login.user;
        FUZZ_CHECK(proto::makeNonce(request.clientNonce), "no nonce");
        request.proof = proto::loginProof(login.password, hello.nonce, request.clientNonce, request.user);
        std::vector<std::uint8_t> bytes;
        proto::encode(bytes, request);
        connection.Send(bytes);
        FUZZ_CHECK(connection.WaitFor(proto::MsgType::LoginReply, payload), "no answer to a login");
        proto::LoginReply reply;
        FUZZ_CHECK(decode(payload, reply) && reply.result == 0, "a proper login was refused");
    }
    connection.SendAndDrain(rest);
    return 0;
}
