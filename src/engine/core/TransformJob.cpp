#include "engine/core/TransformJob.h"

#include "engine/core/SceneObject.h"

namespace Engine {

TransformAccess AccessOf(SceneObject* transform) {
    if (!transform) return {};
    return {transform->position()};
}

}  // namespace Engine
