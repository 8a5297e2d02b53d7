#include "app/Main.h"

#include "engine/core/App.h"

namespace HostFramework {

void Main::Awake() { Engine::Render::SetDebugOverlayEnabled(false); }

void Main::Start() { start(); }

}  // namespace HostFramework
