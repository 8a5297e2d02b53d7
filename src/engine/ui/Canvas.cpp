#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/CanvasUpdate.h"

namespace Engine::UI {

void Canvas::LateUpdate() {
    for (SceneObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
        if (o->GetComponent<Canvas>()) return;
    CanvasUpdate::Run(gameObject());
}

namespace {
const bool registered = [] {
    Types::Register<Canvas>("Engine.UI.Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    return true;
}();
}  // namespace

}  // namespace Engine::UI
