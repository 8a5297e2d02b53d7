#include "engine/web/LoopbackHook.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace Engine {

namespace {

struct Hooks {
    std::mutex mutex;
    std::map<std::string, uint16_t> mapped;
    std::set<std::string> unresolvable;
};

Hooks& TheHooks() {
    static Hooks h;
    return h;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void LoopbackHook::MapHost(const std::string& host, uint16_t port) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.mapped[Lower(host)] = port;
}

void LoopbackHook::FailResolve(const std::string& host) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.unresolvable.insert(Lower(host));
}

void LoopbackHook::Reset() {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.mapped.clear();
    h.unresolvable.clear();
}

LoopbackHook::Target LoopbackHook::Lookup(const std::string& host) {
    const std::string key = Lower(host);
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    Target t;
    t.unresolvable = h.unresolvable.count(key) > 0;
    if (auto it = h.mapped.find(key); it != h.mapped.end()) t.port = it->second;
    return t;
}

}  // namespace Engine
