#pragma once
// Starts the engine vendor's cloud services.
namespace HostFramework {

class CloudServicesInit {
public:
    static constexpr const char* k_Environment = "production";
    static void Init();
};

}  // namespace HostFramework
