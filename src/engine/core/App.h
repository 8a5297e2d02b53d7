#pragma once
// Application services of the phone: platform profile, paths, language, reachability, device,
// screen size, frame rate, sleep, multi-touch, quit. Everything is settable by tests and the command line.
#include <string>

namespace Engine {

enum class Platform { Android, IPhone, Editor, Linux };
enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

const char* PlatformName(Platform p);
bool ParsePlatform(const std::string& text, Platform& out);

struct App {
    Platform platform = Platform::Android;
    std::string persistentDataPath = "gameshell-data";  // no trailing slash
    std::string packagePath;                            // packaged resources folder (read-only)
    std::string settingsPath;                           // key-value store folder; empty: beside the data folder
    std::string systemLanguage = "English";
    Reachability reachability = Reachability::ViaLocalAreaNetwork;
    std::string deviceUniqueIdentifier = "headless-device";
    std::string deviceModel = "Headless";
    std::string operatingSystem = "Linux";
    std::string version = "1.0.0";
    int screenWidth = 1280;  // pixels
    int screenHeight = 720;
    int targetFrameRate = -1;
    int sleepTimeout = -2;  // system setting
    bool multiTouchEnabled = true;
    bool isPlaying = true;
    bool quitRequested = false;
    bool isQuitting = false;

    bool isMobile() const { return platform == Platform::Android || platform == Platform::IPhone; }
    std::string SettingsFolder() const;
    // Asks the loop to end after this frame (recorded).
    void Quit() { quitRequested = true; }
};

// The application of the current runtime.
App& GetApp();

// The render pipeline's runtime debug overlay (recorded only).
namespace Render {
void SetDebugOverlayEnabled(bool enabled);
bool DebugOverlayEnabled();
}  // namespace Render

static constexpr int SleepNever = -1;

}  // namespace Engine
