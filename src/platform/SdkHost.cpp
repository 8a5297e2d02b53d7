#include "platform/SdkHost.h"

#include "app/AppConst.h"
#include "engine/core/App.h"
#include "engine/core/Messages.h"
#include "engine/core/Runtime.h"
#include "platform/IAPHelper.h"
#include "sdk/InputScript.h"
#include "sdk/Services.h"

namespace HostFramework {

namespace {
uint64_t g_attachedGeneration = 0;
}

void SdkHost::Start(const std::string& simPath) {
    Start(simPath.empty() ? Sdk::SimConfig{} : Sdk::SimConfig::Load(simPath));
}

void SdkHost::Start(const Sdk::SimConfig& config) {
    // Parsing comes before any other change, so an exception from it leaves the services and the
    // application settings as they were.
    Sdk::InputScript::Shared().Load(Sdk::InputScript::Parse(config.raw));
    Sdk::Services::Get().Configure(config);
    // A new purchasing service: the listener of the old one has nothing left to listen to.
    IAPHelper::Reset();
    // Cleared first, or a flavour from an earlier Start would survive a config that names none.
    AppConst::androidPlatformForRun.reset();
    if (config.store.flavour)
        AppConst::androidPlatformForRun = *config.store.flavour == "HuaWei" ? AndroidPlatform::HuaWei : AndroidPlatform::GooglePlay;
    if (config.reachability) {
        auto& app = Engine::GetApp();
        // Text other than "none" and "carrier" counts as local network; without a value the
        // application keeps its current reachability.
        if (*config.reachability == "none")
            app.reachability = Engine::Reachability::NotReachable;
        else if (*config.reachability == "carrier")
            app.reachability = Engine::Reachability::ViaCarrierData;
        else
            app.reachability = Engine::Reachability::ViaLocalAreaNetwork;
    }
    Attach();
}

void SdkHost::Attach() {
    auto& services = Sdk::Services::Get();
    services.messenger().SetSink([](const std::string& object, const std::string& method, const std::string& text) {
        Engine::SendMessage(object, method, text);
    });
    auto& rt = Engine::Runtime::Current();
    // The sink above is set on each call, the pumps below once per runtime generation.
    if (g_attachedGeneration == rt.generation()) return;
    g_attachedGeneration = rt.generation();
    rt.AddFramePump([] { Sdk::Services::Get().Tick(); });
    rt.AddFramePump([] { Sdk::InputScript::Shared().Tick(Engine::Runtime::Current().clock().frameCount); });
}

}  // namespace HostFramework
