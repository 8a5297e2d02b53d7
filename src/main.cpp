// gameshell: runs the shell headless on the engine stand-in.
//   gameshell [--package DIR] [--data DIR] [--platform android|iphone|editor|linux] [--language NAME]
//             [--frames N | --seconds S] [--fast] [--sim FILE] [--log-level info|warning|error]
//             [--screen WxH] [--dump-ui FILE [--dump-ui-frame N]]
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/StartScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiDump.h"
#include "platform/SdkHost.h"
#include "sdk/Services.h"

namespace {

// Storing to this flag is all the signal handler does, since little else is allowed there; the run
// loop gets its address and can stop in an orderly way.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// Zero frames and seconds mean no limit, and an empty string means the option was not given.
struct Options {
    std::string package, data = "gameshell-data", platform = "android", language, sim, logLevel;
    long long frames = 0;
    double seconds = 0;
    bool fast = false;
    std::string dumpUi;
    long long dumpUiFrame = 0;
    int screenWidth = 1280, screenHeight = 720;
};

// The whole text is one number, in the C locale: no sign, space, hex or tail that the C functions
// would skip over or stop at.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && text[0] != '-';
}

// A count of frames from 1.
bool ParseCount(const char* text, long long& count) { return ParseWhole(std::string_view(text), count) && count >= 1; }

// A finite number of seconds above 0.
bool ParseSeconds(const char* text, double& seconds) {
    return ParseWhole(std::string_view(text), seconds) && std::isfinite(seconds) && seconds > 0;
}

// "WxH" with both sides from 1 to 16384 pixels.
bool ParseScreen(const char* text, int& width, int& height) {
    const std::string_view all(text);
    const size_t x = all.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!ParseWhole(all.substr(0, x), w) || !ParseWhole(all.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

// The sample package the build lays out beside the binary (build/bin -> build/sample/package).
std::string DefaultPackage() {
    // The error_code overloads report failure without throwing, so a missing link or folder leads
    // to the relative path at the end.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The first parent_path drops the binary's name and the second drops bin:
        // /x/build/bin/gameshell leads to /x/build/sample/package, whatever the working directory
        // is.
        auto candidate = exe.parent_path().parent_path() / "sample" / "package";
        if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
    }
    return "sample/package";
}

constexpr char kUsage[] =
    "usage: gameshell [--package DIR] [--data DIR] [--platform android|iphone|editor|linux]\n"
    "                 [--language NAME] [--frames N | --seconds S] [--fast] [--sim FILE]\n"
    "                 [--log-level info|warning|error] [--screen WxH]\n"
    "                 [--dump-ui FILE [--dump-ui-frame N]]\n";

// A wrong command line: the reason and the usage on stderr.
int Usage(const char* why) {
    // A null reason prints the usage alone.
    if (why) std::fprintf(stderr, "gameshell: %s\n", why);
    std::fputs(kUsage, stderr);
    // main returns this as the exit code; 2 also stands for a failed SDK start, while --help gives
    // 0.
    return 2;
}

// --help: the usage and every option, on stdout.
int Help() {
    std::fputs(kUsage, stdout);
    // Needs printf for the default package path at %s, so a literal percent sign added to this
    // text must be doubled.
    std::printf(
        "\n"
        "Runs the game shell headless on the engine stand-in.\n"
        "\n"
        "  --package DIR      packaged resources folder (default: %s)\n"
        "  --data DIR         persistent data folder (default: ./gameshell-data)\n"
        "  --platform NAME    platform profile: android, iphone, editor or linux (default: android)\n"
        "  --language NAME    system language the application reports\n"
        "  --frames N         end after N frames\n"
        "  --seconds S        end after S seconds\n"
        "  --fast             do not pace frames to the target frame rate\n"
        "  --sim FILE         JSON file configuring the phone and SDK stand-ins and scripted input\n"
        "  --log-level LEVEL  show every log entry at or above info, warning or error, filtered or not\n"
        "                     (default: what the engine's log filter lets through)\n"
        "  --screen WxH       screen size in pixels (default: 1280x720)\n"
        "  --dump-ui FILE     write the UI tree as JSON to FILE (at the last frame unless --dump-ui-frame)\n"
        "  --dump-ui-frame N  write the UI dump at frame N instead of the last\n"
        "  -h, --help         print this help and exit\n"
        "\n"
        "The key-value store lives beside the data folder, in DIR-settings (default: ./gameshell-data-settings).\n"
        "The log goes to stderr. Without --frames or --seconds the shell runs until the scripts quit or it\n"
        "receives SIGINT or SIGTERM.\n",
        DefaultPackage().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The option's value, taken from the command line; none when the option comes last.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--fast") o.fast = true;
        else if (a == "--help" || a == "-h") return Help();
        else if (a == "--package" && (v = value())) o.package = v;
        else if (a == "--data" && (v = value())) o.data = v;
        else if (a == "--platform" && (v = value())) o.platform = v;
        else if (a == "--language" && (v = value())) o.language = v;
        else if (a == "--sim" && (v = value())) o.sim = v;
        else if (a == "--log-level" && (v = value())) o.logLevel = v;
        else if (a == "--frames" && (v = value())) {
            if (!ParseCount(v, o.frames)) return Usage("--frames takes a whole number of frames from 1");
        }
        else if (a == "--seconds" && (v = value())) {
            if (!ParseSeconds(v, o.seconds)) return Usage("--seconds takes a number of seconds above 0");
        }
        else if (a == "--dump-ui" && (v = value())) o.dumpUi = v;
        else if (a == "--screen" && (v = value())) {
            if (!ParseScreen(v, o.screenWidth, o.screenHeight)) return Usage("--screen takes WxH, e.g. 1280x720");
        }
        else if (a == "--dump-ui-frame" && (v = value())) {
            if (!ParseCount(v, o.dumpUiFrame)) return Usage("--dump-ui-frame takes a frame number from 1");
        }
        else return Usage(("unknown or incomplete option " + a).c_str());
    }
    if (o.frames > 0 && o.seconds > 0) return Usage("give --frames or --seconds, not both");

    if (o.logLevel.empty()) Engine::InstallStderrSink(false, Engine::LogLevel::Info);
    else if (o.logLevel == "info") Engine::InstallStderrSink(true, Engine::LogLevel::Info);
    else if (o.logLevel == "warning") Engine::InstallStderrSink(true, Engine::LogLevel::Warning);
    else if (o.logLevel == "error") Engine::InstallStderrSink(true, Engine::LogLevel::Error);
    else return Usage("unknown log level");

    Engine::Runtime runtime;
    auto& app = runtime.app();
    if (!Engine::ParsePlatform(o.platform, app.platform)) return Usage("unknown platform");
    app.packagePath = o.package.empty() ? DefaultPackage() : o.package;
    // Without its data folder and key-value store the shell would run on and lose what it writes.
    std::error_code ec, statEc;
    app.persistentDataPath = std::filesystem::absolute(o.data, ec).lexically_normal().string();
    while (app.persistentDataPath.size() > 1 && app.persistentDataPath.back() == '/') app.persistentDataPath.pop_back();
    if (!ec) std::filesystem::create_directories(app.persistentDataPath, ec);
    if (!ec && !std::filesystem::is_directory(app.persistentDataPath, statEc))
        ec = statEc ? statEc : std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        std::fprintf(stderr, "gameshell: cannot make the data folder '%s': %s\n", o.data.c_str(), ec.message().c_str());
        return 1;
    }
    try {
        runtime.prefs();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gameshell: %s (in %s)\n", e.what(), app.SettingsFolder().c_str());
        return 1;
    }
    if (!o.language.empty()) app.systemLanguage = o.language;
    app.screenWidth = o.screenWidth;
    app.screenHeight = o.screenHeight;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    try {
        HostFramework::SdkHost::Start(o.sim);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gameshell: %s\n", e.what());
        return 2;
    }

    HostFramework::RegisterStartScene();
    runtime.scenes().LoadScene("Start");
    if (!o.dumpUi.empty()) Engine::UI::UiDump::Arrange(o.dumpUi, o.dumpUiFrame);
    runtime.RunRealtime(o.frames, o.seconds, o.fast, &g_stop);
    if (!o.dumpUi.empty()) Engine::UI::UiDump::AtEnd();
    runtime.Shutdown();
    Sdk::Services::Get().record().Flush();  // the analytics file is complete when the process ends
    return 0;
}
