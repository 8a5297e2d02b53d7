#include "engine/core/App.h"

#include <atomic>

namespace Engine {

const char* PlatformName(Platform p) {
    switch (p) {
        case Platform::Android: return "android";
        case Platform::IPhone: return "iphone";
        case Platform::Editor: return "editor";
        case Platform::Linux: return "linux";
    }
    return "?";
}

bool ParsePlatform(const std::string& text, Platform& out) {
    for (Platform p : {Platform::Android, Platform::IPhone, Platform::Editor, Platform::Linux})
        if (text == PlatformName(p)) {
            out = p;
            return true;
        }
    return false;
}

std::string App::SettingsFolder() const {
    if (!settingsPath.empty()) return settingsPath;
    std::string base = persistentDataPath;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "-settings";
}

namespace Render {
namespace {
std::atomic<bool> g_overlay{true};
}
void SetDebugOverlayEnabled(bool enabled) { g_overlay = enabled; }
bool DebugOverlayEnabled() { return g_overlay; }
}  // namespace Render

}  // namespace Engine
