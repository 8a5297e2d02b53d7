/*
 * Marks the component's object in Start to outlive scene loads, and registers the type during
 * static initialization.
 */
#include "ui/UnDestroy.h"

#include "engine/SceneObject.h"
#include "engine/Types.h"

namespace HostFramework {

void UnDestroy::Start() { gameObject()->DontDestroyOnLoad(); }

namespace {
const bool registered = [] {
    Engine::Types::Register<UnDestroy>("HostFramework.UnDestroy");
    return true;
}();
}  // namespace

}  // namespace HostFramework
