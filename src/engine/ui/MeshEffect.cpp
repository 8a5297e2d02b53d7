#include "engine/ui/MeshEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

Graphic* MeshEffect::graphic() const { return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr; }

void MeshEffect::SetGraphicDirty() const {
    if (auto* g = graphic()) g->SetVerticesDirty();
}

}  // namespace Engine::UI
