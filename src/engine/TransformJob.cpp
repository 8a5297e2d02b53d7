/*
 * Copies a transform's world position for a job; null yields the origin.
 */
#include "engine/TransformJob.h"

#include "engine/SceneObject.h"

namespace Engine {

TransformAccess AccessOf(SceneObject* transform) {
    if (!transform) return {};
    return {transform->position()};
}

}  // namespace Engine
