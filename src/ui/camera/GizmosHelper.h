#pragma once
// Marks its object's position in the editor with a red wire box of radiusX × 0.2 × radiusY.
#include "engine/core/Component.h"

namespace HostFramework {

class GizmosHelper : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.GizmosHelper")
public:
    float radiusX = 0.5f;
    float radiusY = 0.5f;

    // The editor's gizmo pass (drawn only while the object is not selected; there is no selection here).
    void OnDrawGizmos() const;
};

}  // namespace HostFramework
