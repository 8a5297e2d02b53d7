#pragma once
// A component that rewrites the mesh of the graphic on its object each time that mesh is rebuilt.
// The effects of an object run in component order; enabling, disabling, adding or removing one makes
// the graphic rebuild.
#include "engine/core/Component.h"

namespace Engine::UI {

class VertexBuilder;
class Graphic;

class MeshEffect : public Component {
    ENGINE_TYPE_NAME("Engine.UI.MeshEffect")
public:
    virtual void ModifyMesh(VertexBuilder& vh) = 0;

    void OnEnable() override { SetGraphicDirty(); }
    void OnDisable() override { SetGraphicDirty(); }
    void OnDestroy() override { SetGraphicDirty(); }
    // Makes the graphic rebuild, after a setting of the effect changed.
    void SetGraphicDirty() const;

protected:
    // The graphic of this object, or nothing.
    Graphic* graphic() const;
};

}  // namespace Engine::UI
