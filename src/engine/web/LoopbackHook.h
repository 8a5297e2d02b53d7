#pragma once
// Process-wide hook for tests, shared by the engine's HTTP clients (the frame-pumped WebRequest and
// the blocking HttpClient): requests to mapped host names go to 127.0.0.1 on the given port, and
// hosts marked unresolvable fail as a failed name resolution, so no test leaves the machine.
// Host names compare case-insensitively.
#include <cstdint>
#include <string>

namespace Engine {

struct LoopbackHook {
    static void MapHost(const std::string& host, uint16_t port);
    static void FailResolve(const std::string& host);
    static void Reset();

    // What the hook says about one host: port 0 when it is not mapped.
    struct Target {
        bool unresolvable = false;
        uint16_t port = 0;
    };
    static Target Lookup(const std::string& host);
};

}  // namespace Engine
