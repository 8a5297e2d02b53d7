#include "ui/camera/UnDestroy.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace HostFramework {

void UnDestroy::Start() { gameObject()->DontDestroyOnLoad(); }

namespace {
const bool registered = [] {
    Engine::Types::Register<UnDestroy>("HostFramework.UnDestroy");
    return true;
}();
}  // namespace

}  // namespace HostFramework
