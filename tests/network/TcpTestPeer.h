#pragma once
// A game-server peer for the channel tests: listens on 127.0.0.1 with port 0, records every byte
// each connection sends, and sends or closes on the test's command. Runs its own io thread.
#include <asio.hpp>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "support/PollUntil.h"

namespace TestSupport {

class TcpTestPeer {
public:
    // backlog 0 with acceptNothing: the peer listens but never accepts (connect-timeout tests).
    // readNothing: accepted connections are never read, so the client's send buffer fills up.
    explicit TcpTestPeer(bool acceptNothing = false, const std::string& address = "127.0.0.1", bool readNothing = false)
        : acceptor_(io_), readNothing_(readNothing) {
        asio::ip::tcp::endpoint ep(asio::ip::make_address(address), 0);
        acceptor_.open(ep.protocol());
        acceptor_.bind(ep);
        acceptor_.listen(acceptNothing ? 0 : asio::socket_base::max_listen_connections);
        if (!acceptNothing) Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~TcpTestPeer() {
        asio::post(io_, [this] {
            std::error_code ec;
            acceptor_.close(ec);
            std::lock_guard lock(mutex_);
            for (auto& c : conns_) c->socket.close(ec);
        });
        guard_.reset();
        io_.stop();
        thread_.join();
    }

    uint16_t port() const { return acceptor_.local_endpoint().port(); }

    size_t ConnectionCount() {
        std::lock_guard lock(mutex_);
        return conns_.size();
    }
    std::string Received(size_t i) {
        std::lock_guard lock(mutex_);
        return i < conns_.size() ? conns_[i]->received : std::string();
    }
    bool PeerClosed(size_t i) {
        std::lock_guard lock(mutex_);
        return i < conns_.size() && conns_[i]->peerClosed;
    }
    // Sends bytes on connection i; each call is one write, so tests control how the stream is cut.
    void Send(size_t i, std::string bytes) {
        std::promise<void> done;
        asio::post(io_, [&] {
            auto c = Conn(i);
            std::error_code ec;
            asio::write(c->socket, asio::buffer(bytes), ec);
            done.set_value();
        });
        done.get_future().get();
    }
    void CloseConnection(size_t i) {
        std::promise<void> done;
        asio::post(io_, [&] {
            std::error_code ec;
            auto c = Conn(i);
            c->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
            c->socket.close(ec);
            done.set_value();
        });
        done.get_future().get();
    }
    // Resets connection i (RST instead of an orderly close).
    void ResetConnection(size_t i) {
        std::promise<void> done;
        asio::post(io_, [&] {
            std::error_code ec;
            auto c = Conn(i);
            c->socket.set_option(asio::socket_base::linger(true, 0), ec);
            c->socket.close(ec);
            done.set_value();
        });
        done.get_future().get();
    }

private:
    struct Connection {
        explicit Connection(asio::ip::tcp::socket s) : socket(std::move(s)) {}
        asio::ip::tcp::socket socket;
        char buf[4096];
        std::string received;
        bool peerClosed = false;
    };
    std::shared_ptr<Connection> Conn(size_t i) {
        std::lock_guard lock(mutex_);
        return conns_.at(i);
    }
    void Accept() {
        acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket s) {
            if (ec) return;
            auto c = std::make_shared<Connection>(std::move(s));
            {
                std::lock_guard lock(mutex_);
                conns_.push_back(c);
            }
            if (!readNothing_) Read(c);
            Accept();
        });
    }
    void Read(const std::shared_ptr<Connection>& c) {
        c->socket.async_read_some(asio::buffer(c->buf), [this, c](std::error_code ec, size_t n) {
            std::lock_guard lock(mutex_);
            if (ec) {
                c->peerClosed = true;
                return;
            }
            c->received.append(c->buf, n);
            asio::post(io_, [this, c] { Read(c); });
        });
    }

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_ = asio::make_work_guard(io_);
    asio::ip::tcp::acceptor acceptor_;
    bool readNothing_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> conns_;
    std::thread thread_;
};

// Builds a frame as the layout table gives it, independent of the channel's own writer.
struct WireFrame {
    int32_t userID = 0, msgID = 0, roomID = 0, requestID = 0, sequence = 0;
    uint8_t flag = 0;
    int32_t apkVersion = 0, resVersion = 0, dataVersion = 0;
    std::string sessionID, payload;

    std::string Bytes() const {
        std::string out;
        auto put = [&](int32_t v) {
            uint32_t u = static_cast<uint32_t>(v);
            out += char(u >> 24), out += char(u >> 16), out += char(u >> 8), out += char(u);
        };
        put(static_cast<int32_t>(34 + sessionID.size() + payload.size()));
        put(userID), put(msgID), put(roomID), put(requestID), put(sequence);
        out += char(flag);
        put(apkVersion), put(resVersion), put(dataVersion);
        out += char(sessionID.size());
        out += sessionID;
        out += payload;
        return out;
    }
};

}  // namespace TestSupport
