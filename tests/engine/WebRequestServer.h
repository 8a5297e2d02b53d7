#pragma once
// A cpp-httplib server on 127.0.0.1 (any free port) for the web request tests, and a pump loop with
// a bounded deadline.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/WebRequest.h"

namespace WebTest {

class LocalServer {
public:
    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~LocalServer() { Stop(); }

    httplib::Server& http() { return *server_; }

    void Start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Connections queue on the bound socket anyway; this only keeps Stop from racing the start.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_->is_running() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// Pumps until pred holds or the deadline passes; true when pred held.
inline bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Engine::WebRequest::PumpAll();
        std::this_thread::yield();
    }
    return true;
}

inline bool PumpUntilDone(const Engine::WebRequest& r, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return PumpUntil([&] { return r.IsDone(); }, deadline);
}

// GET path answers its headers and 10 bytes ("0123456789") of 1000, then nothing until `release`
// is set (5 s at most): a transfer that stalls.
inline void AddStallRoute(httplib::Server& s, const std::string& path, const std::atomic<bool>& release) {
    s.Get(path, [&release](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream", [&release](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write("0123456789", 10);
                return true;
            }
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!release && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        });
    });
}

// GET path announces 1000 bytes, sends 500 ('d') and drops the connection: a body cut short.
inline void AddDropRoute(httplib::Server& s, const std::string& path) {
    s.Get(path, [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
            const std::string half(500, 'd');
            sink.write(half.data(), half.size());
            return false;
        });
    });
}

}  // namespace WebTest
