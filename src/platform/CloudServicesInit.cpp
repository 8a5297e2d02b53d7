#include "platform/CloudServicesInit.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "sdk/Services.h"

namespace HostFramework {

void CloudServicesInit::Init() {
    try {
        // The completion runs on a task thread and only reports.
        Sdk::Services::Get().cloudServices().InitializeAsync(
            k_Environment, [](bool) { Engine::Log::Info("Cloud services initialization completed"); });
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("Cloud services start failed: ") + e.what());
    }
}

}  // namespace HostFramework
