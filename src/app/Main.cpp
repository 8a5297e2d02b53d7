#include "app/Main.h"

#include "app/AppFacade.h"
#include "engine/App.h"

namespace HostFramework {

void Main::Awake() { Engine::Render::SetDebugOverlayEnabled(false); }

void Main::Start() {
    // The funnel clock restart and "hotfix_main_start_start" come first, with the analytics wrapper.
    AppFacade::Instance().StartUp();
    // Then the platform services start in their fixed order, and "hotfix_main_start_end".
}

}  // namespace HostFramework
