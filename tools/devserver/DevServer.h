#pragma once
// The development server: update, error-report and game servers on 127.0.0.1 for the demo and the
// end-to-end tests. Each part registers itself from its own file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace DevServer {

struct Config {
    std::string root;       // folder with version.json, the archives and reports.log
    uint16_t httpPort = 0;  // 0: any free port
    uint16_t tcpPort = 0;   // 0: any free port
    std::vector<std::string> extra;  // further "--key value" options, for the parts to read
    // Value of "--key" in extra, or fallback.
    std::string Option(const std::string& key, const std::string& fallback = {}) const;
};

// A part that serves HTTP routes on the shared server.
using HttpPart = std::function<void(httplib::Server&, const Config&)>;
// A part that runs its own listener (the game server); returns a stopper.
using ServicePart = std::function<std::function<void()>(Config&)>;

struct HttpRegistrar {
    explicit HttpRegistrar(HttpPart part);
};
struct ServiceRegistrar {
    explicit ServiceRegistrar(ServicePart part);
};

}  // namespace DevServer
