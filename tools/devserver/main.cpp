// devserver --root DIR --http-port P --tcp-port Q [--key value ...]
// Serves on 127.0.0.1 only. Prints "http PORT" and "tcp PORT" on stdout once listening, so a caller
// that asked for port 0 learns the ports. Ends on SIGINT/SIGTERM or when stdin closes with --stdin-exit.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "devserver/DevServer.h"

namespace DevServer {

namespace {
// Registrars in other source files run during static initialization, whose order across files is
// not fixed. A function-local static is built on first call, so a part can register before this
// file's own globals are set up.
std::vector<HttpPart>& HttpParts() {
    static std::vector<HttpPart> parts;
    return parts;
}
std::vector<ServicePart>& ServiceParts() {
    static std::vector<ServicePart> parts;
    return parts;
}
httplib::Server* g_server = nullptr;
}  // namespace

HttpRegistrar::HttpRegistrar(HttpPart part) { HttpParts().push_back(std::move(part)); }
ServiceRegistrar::ServiceRegistrar(ServicePart part) { ServiceParts().push_back(std::move(part)); }

// Main stores extra as alternating keys and values, dashes kept: "--delay 5" becomes {"--delay",
// "5"}, so Option("--delay", "0") returns "5". The first of duplicate keys wins.
std::string Config::Option(const std::string& key, const std::string& fallback) const {
    for (size_t i = 0; i + 1 < extra.size(); i += 2)
        if (extra[i] == key) return extra[i + 1];
    return fallback;
}

}  // namespace DevServer

static void OnSignal(int) {
    if (DevServer::g_server) DevServer::g_server->stop();
}

int main(int argc, char** argv) {
    DevServer::Config config;
    config.root = ".";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A last argument has no value after it, so an unknown "--key" in that place falls through
        // to the usage text and exit code 2.
        std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--root") config.root = v, ++i;
        else if (a == "--http-port") config.httpPort = static_cast<uint16_t>(std::stoi(v)), ++i;
        else if (a == "--tcp-port") config.tcpPort = static_cast<uint16_t>(std::stoi(v)), ++i;
        else if (a.rfind("--", 0) == 0 && i + 1 < argc) config.extra.push_back(a), config.extra.push_back(v), ++i;
        else {
            std::fprintf(stderr, "usage: devserver --root DIR --http-port P --tcp-port Q\n");
            return 2;
        }
    }

    std::vector<std::function<void()>> stoppers;
    for (auto& part : DevServer::ServiceParts()) stoppers.push_back(part(config));

    httplib::Server server;
    DevServer::g_server = &server;
    for (auto& part : DevServer::HttpParts()) part(server, config);
    // Port 0 lets the system pick a free port. A failed fixed bind becomes -1, so one check below
    // covers both ways.
    int port = config.httpPort ? (server.bind_to_port("127.0.0.1", config.httpPort) ? config.httpPort : -1)
                               : server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "devserver: cannot listen on http port %u\n", config.httpPort);
        return 1;
    }
    std::printf("http %d\n", port);
    if (config.tcpPort) std::printf("tcp %u\n", config.tcpPort);
    // Stdout to a pipe is buffered and listen_after_bind blocks until the server is stopped, so
    // without this flush a waiting caller would not see the ports.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    server.listen_after_bind();
    for (auto& stop : stoppers)
        if (stop) stop();
    return 0;
}
