#pragma once
// Build settings of the shell: constants fixed at build time, a few values that start with a
// default and that the scripts may change at run time, and server addresses computed on each read.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lua/HostClass.h"

namespace HostFramework {

class CommandUrl;

// Store flavours of the Android build.
enum class AndroidPlatform { GooglePlay = 0, HuaWei = 1 };

class AppConst {
public:
    // Modes the host itself runs with.
    static constexpr bool TrunkDevMode = false;
    static constexpr bool TestServerMode = false;
    static constexpr bool UpdateMode = true;
    static constexpr bool DebugUpdateServerMode = false;

    static constexpr AndroidPlatform androidPlatform = AndroidPlatform::GooglePlay;
    static constexpr int TimerInterval = 1;
    static constexpr int GameFrameRate = 60;
    static constexpr int CoverFrameRate = 30;

    static constexpr std::string_view AppName = "Zarvo";
    static constexpr std::string_view LuaTempDir = "Lua/";
    static const std::string EncryptKey;
    static constexpr bool UseObb = false;
    static constexpr bool DevelopMode = false;
    static constexpr bool MergeMode = false;
    static constexpr bool DownloadInApp = true;
    static const std::string ExtName;
    static const std::string AssetDir;
    static constexpr std::string_view OrignalAssetsRoot = "Assets/Zarvo/Res/";
    static constexpr std::string_view OrignalSecondAssetsRoot = "Assets/Zarvo/Res/SecondRes/";
    static constexpr std::string_view OrignalAssetsRootOld = "Assets/Zarvo/Resources/";

    // What the scripts read for the boolean constants: plain numbers, and for the four mode flags
    // values that deliberately differ from the host's own (the scripts ask HostLuaShared for those).
    struct ScriptView {
        static constexpr int TrunkDevMode = 1;
        static constexpr int TestServerMode = 1;
        static constexpr int UpdateMode = 0;
        static constexpr int DebugUpdateServerMode = 0;
        static constexpr int UseObb = 0;
        static constexpr int DevelopMode = 0;
        static constexpr int MergeMode = 0;
        static constexpr int DownloadInApp = 1;
    };

    // Run-time values (main thread; the scripts read and write most of them).
    static inline bool isInReview = false;
    static inline bool useMobileData = true;
    static inline bool ConfirmDownload = false;
    static inline std::string versionDir = "/LatestRes/Release";
    static std::string SEVER_URL_IP;
    static std::string SERVER_URL_DOMAIN;
    static inline std::string UrlConfig;
    static inline std::string ReportErrorUrlConfig = "UrlConfig";
    static inline std::string PackageName = "com.tarnwick.game.quillmoor";
    static inline std::string RealPackageName = "com.tarnwick.game.quillmoor";
    static inline std::string UserId;

    // Computed on each read.
    static std::string updateServerUrl() { return SEVER_URL_IP + "updaty2/zs/"; }
    static std::string configUrl() { return SEVER_URL_IP + "updaty2/as/index.php"; }
    // The error reporter's default address: a new pair on every read, so its switch to the IP
    // address starts unset and a change of either base moves the reporter.
    static std::shared_ptr<CommandUrl> ReportErrorUrl();
    // The engine's application data path + "/" + AppName.
    static std::string FrameworkRoot();
    // Start from FrameworkRoot on first use; the scripts may change them.
    static std::string& luaDir();
    static std::string& bindingLuaDir();
    // The store flavour in force: the shipped one, unless a test or the --sim file chose another for
    // the run.
    static inline std::optional<AndroidPlatform> androidPlatformForRun;
    static bool isHuaWeiPlatform() { return androidPlatformForRun.value_or(androidPlatform) == AndroidPlatform::HuaWei; }
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::AppConst);
