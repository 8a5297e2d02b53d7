#include "platform/PlatformUtils.h"

#include "lua/Lua.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "sdk/Java.h"
#include "sdk/Services.h"

namespace {

const char* const kHelper = "com.utility.PlatformHelper";

Engine::Platform CurrentPlatform() { return Engine::GetApp().platform; }

// Each query takes a fresh handle on the class, released when the call returns or throws.
std::string CallString(const char* method) {
    // Handles text results only; isLiuhai builds its own handle because it needs a bool.
    Sdk::JavaClass cls(Sdk::Services::Get().java(), kHelper);
    return cls.CallStaticString(method);
}

}  // namespace

// Only Android yields an id; callers elsewhere must cope with empty text.
std::string PlatformUtils::GetAdid() {
    switch (CurrentPlatform()) {
        case Engine::Platform::Android: {
            auto id = CallString("getDeviceId");
            Engine::Log::Info("GetDeviceId: " + id);
            return id;
        }
        case Engine::Platform::IPhone:
            Engine::Log::Info("IOS GetAdid: ");
            return "";
        default:
            return "";
    }
}

// The result is text on every platform: "999" in the editor, "1" on platforms not named here, and
// empty on iPhone, so check for emptiness before converting it to a number.
std::string PlatformUtils::GetVersionCode() {
    switch (CurrentPlatform()) {
        case Engine::Platform::Android: {
            auto v = CallString("getAppVersionCode");
            Engine::Log::Info("version: " + v);
            return v;
        }
        case Engine::Platform::IPhone: return "";
        case Engine::Platform::Editor: return "999";
        default: return "1";
    }
}

std::string PlatformUtils::GetVersionName() {
    switch (CurrentPlatform()) {
        case Engine::Platform::Android: {
            auto v = CallString("getAppVersionName");
            Engine::Log::Info("version: " + v);
            return v;
        }
        case Engine::Platform::IPhone: return "";
        // The editor has no case of its own here, unlike in GetVersionCode, and so reports
        // "1.0.0".
        default: return "1.0.0";
    }
}

bool PlatformUtils::isLiuhai() {
    // Returning early keeps the Java call off platforms that are not Android.
    if (CurrentPlatform() != Engine::Platform::Android) return false;
    Sdk::JavaClass cls(Sdk::Services::Get().java(), kHelper);
    return cls.CallStaticBool("isLiuhai");
}

// The answers carry tokens, so only their arrival is logged.
void PlatformUtils::OnGPlusSignIn(const std::string& jsonStr) {
    Engine::Log::Info("OnGPlusSignIn ");
    // An empty std::function throws when called, hence the test; an answer that arrives before a
    // callback is set is dropped, not queued.
    if (onGPlusLoginCallback) onGPlusLoginCallback(jsonStr);
}

void PlatformUtils::OnHuaWeiSignIn(const std::string& jsonStr) {
    if (onHuaWeiLoginCallback) onHuaWeiLoginCallback(jsonStr);
}

void PlatformUtils::OnFacebookSignIn(const std::string& jsonStr) {
    if (onFacebookLoginCallback) onFacebookLoginCallback(jsonStr);
}

// Compares exact method names and returns false for an unknown one, leaving the callbacks
// untouched. A new receiver needs its own branch here, or its messages are refused.
bool PlatformUtils::ReceiveMessage(std::string_view method, const std::string& text) {
    if (method == "OnGPlusSignIn") OnGPlusSignIn(text);
    else if (method == "OnHuaWeiSignIn") OnHuaWeiSignIn(text);
    else if (method == "OnFacebookSignIn") OnFacebookSignIn(text);
    else return false;
    return true;
}

// The receivers are the engine's to call (messages from the Java side); the scripts get the
// queries and the instance.
static Lua::Registration reg([] {
    Lua::Class<PlatformUtils>("PlatformUtils")
        .Base<Engine::Component>()
        .Static("GetInstance", &PlatformUtils::GetInstance)
        .StaticProperty("instance", &PlatformUtils::instance)
        .Static("GetAdid", &PlatformUtils::GetAdid)
        .Static("GetVersionCode", &PlatformUtils::GetVersionCode)
        .Static("GetVersionName", &PlatformUtils::GetVersionName)
        .Static("isLiuhai", &PlatformUtils::isLiuhai)
        .Static("AppleSinginAvaliable", &PlatformUtils::AppleSinginAvaliable);
});
