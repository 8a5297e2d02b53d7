#include "ui/input/TestTouch.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Types.h"
#include "engine/ui/InputModule.h"

namespace HostFramework {

void TestTouch::Update() {
    const int n = Engine::UI::InputModule::Current().touchCount();
    if (n > 0) Engine::Log::Info("touch count " + std::to_string(n));
}

namespace {
const bool registered = [] {
    Engine::Types::Register<TestTouch>("HostFramework.TestTouch");
    return true;
}();
}  // namespace

}  // namespace HostFramework
