#pragma once
// A cpp-httplib server on 127.0.0.1 (any free port) started by the test on its own thread.
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "support/PollUntil.h"

namespace TestSupport {

class HttpServer {
public:
    explicit HttpServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {
        // One request per connection: stopping then never waits out the keep-alive time of an idle
        // connection the client kept open.
        server_->set_keep_alive_max_count(1);
        server_->set_keep_alive_timeout(1);
    }
    ~HttpServer() { Stop(); }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes are added before Start: the server's threads read them unguarded.
    httplib::Server& http() { return *server_; }

    void Start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Connections queue on the bound socket anyway; this only keeps Stop from racing the start.
        PollUntil([this] { return server_->is_running(); }, nullptr, std::chrono::seconds(5));
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The URL of an absolute path on this server.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace TestSupport
