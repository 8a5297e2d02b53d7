#pragma once
// Connects the SDK stand-ins to the running engine: their answers tick once per frame and their
// messages to named objects go through the engine's message queue.
#include <string>

#include "sdk/SimConfig.h"

namespace HostFramework {

class SdkHost {
public:
    // Builds the stand-ins from the --sim file (an empty path: the defaults), applies its reachability
    // and purchase flavour to the application and attaches to the current runtime. Throws Sdk::SimError for a bad file.
    static void Start(const std::string& simPath);
    static void Start(const Sdk::SimConfig& config);
    // Hooks the stand-ins into the current runtime's frame once (again for a new runtime).
    static void Attach();
};

}  // namespace HostFramework
