// The game server of the devserver: accepts connections on 127.0.0.1 and answers every frame with a
// frame of the same header fields (ids, flag, versions, session id) and either the frame's own
// payload or the text given with "--tcp-reply TEXT". A frame with an impossible length closes its
// connection. The frame parsing here is the peer's own, independent of the client's codec. Every frame
// received is appended to ROOT/frames.log as one line of hexadecimal bytes, length field included, so
// a test or a demo can read what was on the wire; "--frame-log off" leaves the log out (benchmarks,
// where it would cost a file append per frame and grow without bound).
#include <asio.hpp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"

namespace {

constexpr int64_t kMaxFrame = 16 * 1024 * 1024;  // whole frame, length field included
constexpr uint32_t kBodyHeader = 34;             // ids, flag, versions, session id length

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::ip::tcp::socket socket, std::shared_ptr<const std::string> reply, std::string frameLog)
        : socket_(std::move(socket)), reply_(std::move(reply)), frameLog_(std::move(frameLog)) {}

    void Start() { ReadLength(); }

private:
    void ReadLength() {
        auto self = shared_from_this();
        asio::async_read(socket_, asio::buffer(lengthField_), [self](std::error_code ec, size_t) {
            if (ec) return self->Stop();
            int32_t length = static_cast<int32_t>(BigEndian32(self->lengthField_));
            if (length < static_cast<int32_t>(kBodyHeader) || int64_t(length) + 4 > kMaxFrame) return self->Stop();
            self->body_.resize(static_cast<size_t>(length));
            self->ReadBody();
        });
    }

    void ReadBody() {
        auto self = shared_from_this();
        asio::async_read(socket_, asio::buffer(body_), [self](std::error_code ec, size_t) {
            if (ec) return self->Stop();
            size_t sessionLength = self->body_[kBodyHeader - 1];
            if (kBodyHeader + sessionLength > self->body_.size()) return self->Stop();
            if (!self->frameLog_.empty()) self->LogFrame();
            self->Answer(kBodyHeader + sessionLength);
            self->ReadLength();
        });
    }

    // All sessions run on the server's one thread, so appends do not interleave.
    void LogFrame() {
        static const char* digits = "0123456789abcdef";
        std::string line;
        line.reserve(2 * (4 + body_.size()) + 1);
        auto put = [&](uint8_t b) {
            line += digits[b >> 4];
            line += digits[b & 15];
        };
        for (uint8_t b : lengthField_) put(b);
        for (uint8_t b : body_) put(b);
        line += '\n';
        std::ofstream(frameLog_, std::ios::app | std::ios::binary) << line;
    }

    void Answer(size_t headerLength) {
        const uint8_t* payload = body_.data() + headerLength;
        size_t payloadLength = body_.size() - headerLength;
        if (reply_) {
            payload = reinterpret_cast<const uint8_t*>(reply_->data());
            payloadLength = reply_->size();
        }
        std::vector<uint8_t> frame(4 + headerLength + payloadLength);
        uint32_t length = static_cast<uint32_t>(headerLength + payloadLength);
        frame[0] = uint8_t(length >> 24);
        frame[1] = uint8_t(length >> 16);
        frame[2] = uint8_t(length >> 8);
        frame[3] = uint8_t(length);
        std::memcpy(frame.data() + 4, body_.data(), headerLength);
        if (payloadLength) std::memcpy(frame.data() + 4 + headerLength, payload, payloadLength);
        outgoing_.push_back(std::move(frame));
        if (outgoing_.size() == 1) WriteNext();
    }

    void WriteNext() {
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(outgoing_.front()), [self](std::error_code ec, size_t) {
            if (ec) return self->Stop();
            self->outgoing_.pop_front();
            if (!self->outgoing_.empty()) self->WriteNext();
        });
    }

    void Stop() {
        std::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    asio::ip::tcp::socket socket_;
    std::shared_ptr<const std::string> reply_;
    std::string frameLog_;
    uint8_t lengthField_[4] = {};
    std::vector<uint8_t> body_;
    std::deque<std::vector<uint8_t>> outgoing_;
};

struct GameServer {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::shared_ptr<const std::string> reply;
    std::string frameLog;
    std::thread thread;

    void Accept() {
        acceptor.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
            if (ec) return;  // closed by the stopper
            socket.set_option(asio::ip::tcp::no_delay(true), ec);
            std::make_shared<Session>(std::move(socket), reply, frameLog)->Start();
            Accept();
        });
    }
};

DevServer::ServiceRegistrar reg([](DevServer::Config& c) -> std::function<void()> {
    auto server = std::make_shared<GameServer>();
    if (std::string text = c.Option("--tcp-reply"); !text.empty())
        server->reply = std::make_shared<const std::string>(std::move(text));
    if (c.Option("--frame-log") != "off") server->frameLog = c.root + "/frames.log";
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), c.tcpPort);
    std::error_code ec;
    server->acceptor.open(endpoint.protocol(), ec);
    if (!ec) server->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) server->acceptor.bind(endpoint, ec);
    if (!ec) server->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        std::fprintf(stderr, "devserver: cannot listen on tcp port %u: %s\n", c.tcpPort, ec.message().c_str());
        return {};
    }
    c.tcpPort = server->acceptor.local_endpoint().port();
    server->Accept();
    server->thread = std::thread([server] { server->io.run(); });
    return [server] {
        asio::post(server->io, [server] {
            std::error_code ignored;
            server->acceptor.close(ignored);
        });
        server->io.stop();
        if (server->thread.joinable()) server->thread.join();
    };
});

}  // namespace
