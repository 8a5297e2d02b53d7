#pragma once
// The bridge to the phone's Java side: device and package queries, and the object that the Java
// sign-in classes send their answers to ("Singleton-PlatformUtils").
#include <functional>
#include <string>
#include <string_view>

#include "app/Singleton.h"

class PlatformUtils : public HostFramework::Singleton<PlatformUtils> {
    ENGINE_TYPE_NAME("PlatformUtils")
public:
    using LoginCallback = std::function<void(const std::string& jsonStr)>;
    static inline LoginCallback onGPlusLoginCallback;
    static inline LoginCallback onHuaWeiLoginCallback;
    static inline LoginCallback onFacebookLoginCallback;

    // A failing Java call (missing class or method) throws Sdk::JavaException to the caller.
    static std::string GetAdid();
    static std::string GetVersionCode();
    static std::string GetVersionName();
    static bool isLiuhai();
    static bool AppleSinginAvaliable() { return false; }

    void OnGPlusSignIn(const std::string& jsonStr);
    void OnHuaWeiSignIn(const std::string& jsonStr);
    void OnFacebookSignIn(const std::string& jsonStr);

    bool ReceiveMessage(std::string_view method, const std::string& text) override;
};
