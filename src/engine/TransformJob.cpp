#include "engine/TransformJob.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace Engine {

TransformAccess AccessOf(SceneObject* transform) {
    if (!transform) return {};
    return {transform->position(), WorldRotation(*transform), true};
}

}  // namespace Engine
