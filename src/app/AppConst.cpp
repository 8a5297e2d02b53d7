/*
 * Gives the string settings of AppConst their starting values from AppSettings, builds the paths
 * and the error address that derive from them, and registers the class with Lua. Scripts and host
 * share the same statics: a script's assignment goes through a setter below into the variable that
 * the host code reads.
 */
#include "app/AppConst.h"

#include "app/AppSettings.h"
#include "app/CommandUrl.h"
#include "app/Util.h"
#include "lua/Lua.h"

namespace HostFramework {

const std::string AppConst::EncryptKey = AppSettings::EncryptKey;
const std::string AppConst::ExtName = AppSettings::ExtName;
const std::string AppConst::AssetDir = AppSettings::AssetDir;
// These two stay writable, unlike the three above. The address builders append paths such as
// "updaty2/zs/" with no separator, so a new SEVER_URL_IP has to end in a slash.
std::string AppConst::SEVER_URL_IP = AppSettings::SeverUrlIp;
std::string AppConst::SERVER_URL_DOMAIN = AppSettings::ServerUrlDomain;

std::shared_ptr<CommandUrl> AppConst::ReportErrorUrl() {
    return std::make_shared<CommandUrl>(SERVER_URL_DOMAIN, SEVER_URL_IP + "updaty2/zs/saverror2.php");
}

// With a data path of "/data" this gives "/data/Zarvo".
std::string AppConst::FrameworkRoot() { return Util::EngineDataPath() + "/" + std::string(AppName); }

// The static is filled on the first call, so the engine's data path is not asked for during static
// initialisation, and a later change of that path does not move the folder. The reference lets the
// Lua setter replace the string in place.
std::string& AppConst::luaDir() {
    static std::string dir = FrameworkRoot() + "/cvs/Lua";
    return dir;
}

std::string& AppConst::bindingLuaDir() {
    static std::string dir = FrameworkRoot() + "/Binding";
    return dir;
}

}  // namespace HostFramework

namespace HostFramework {

// The scripts read the boolean constants as numbers, and the four mode flags with the values of
// ScriptView, which differ from the host's own on purpose.
static Lua::Registration reg([] {
    using A = AppConst;
    using V = AppConst::ScriptView;
    // Constant hands over a value when this lambda runs, while StaticProperty runs its getter when
    // a script reads it; those given no second lambda have no setter. So androidPlatform stays the
    // shipped flavour, 0 for GooglePlay, even when androidPlatformForRun makes isHuaWeiPlatform
    // true. A new AppConst field reaches the scripts only once it is listed here.
    Lua::Class<AppConst>("HostFramework.AppConst")
        .Constructor<>()
        .Constant("TrunkDevMode", V::TrunkDevMode)
        .Constant("TestServerMode", V::TestServerMode)
        .Constant("UpdateMode", V::UpdateMode)
        .Constant("DebugUpdateServerMode", V::DebugUpdateServerMode)
        .Constant("UseObb", V::UseObb)
        .Constant("DevelopMode", V::DevelopMode)
        .Constant("MergeMode", V::MergeMode)
        .Constant("DownloadInApp", V::DownloadInApp)
        .Constant("androidPlatform", int(A::androidPlatform))
        .Constant("TimerInterval", A::TimerInterval)
        .Constant("GameFrameRate", A::GameFrameRate)
        .Constant("CoverFrameRate", A::CoverFrameRate)
        .Constant("AppName", std::string(A::AppName))
        .Constant("LuaTempDir", std::string(A::LuaTempDir))
        .StaticProperty("EncryptKey", [] { return A::EncryptKey; })
        .StaticProperty("ExtName", [] { return A::ExtName; })
        .StaticProperty("AssetDir", [] { return A::AssetDir; })
        .Constant("OrignalAssetsRoot", std::string(A::OrignalAssetsRoot))
        .Constant("OrignalSecondAssetsRoot", std::string(A::OrignalSecondAssetsRoot))
        .Constant("OrignalAssetsRootOld", std::string(A::OrignalAssetsRootOld))
        .StaticProperty("isInReview", [] { return A::isInReview; }, [](bool v) { A::isInReview = v; })
        .StaticProperty("useMobileData", [] { return A::useMobileData; }, [](bool v) { A::useMobileData = v; })
        .StaticProperty("ConfirmDownload", [] { return A::ConfirmDownload; }, [](bool v) { A::ConfirmDownload = v; })
        .StaticProperty("versionDir", [] { return A::versionDir; }, [](std::string v) { A::versionDir = std::move(v); })
        .StaticProperty("SEVER_URL_IP", [] { return A::SEVER_URL_IP; }, [](std::string v) { A::SEVER_URL_IP = std::move(v); })
        .StaticProperty("SERVER_URL_DOMAIN", [] { return A::SERVER_URL_DOMAIN; },
                        [](std::string v) { A::SERVER_URL_DOMAIN = std::move(v); })
        .StaticProperty("PackageName", [] { return A::PackageName; }, [](std::string v) { A::PackageName = std::move(v); })
        .StaticProperty("UserId", [] { return A::UserId; }, [](std::string v) { A::UserId = std::move(v); })
        .StaticProperty("luaDir", [] { return A::luaDir(); }, [](std::string v) { A::luaDir() = std::move(v); })
        .StaticProperty("bindingLuaDir", [] { return A::bindingLuaDir(); },
                        [](std::string v) { A::bindingLuaDir() = std::move(v); })
        .StaticProperty("FrameworkRoot", [] { return A::FrameworkRoot(); })
        .StaticProperty("isHuaWeiPlatform", [] { return A::isHuaWeiPlatform(); });
});

}  // namespace HostFramework
