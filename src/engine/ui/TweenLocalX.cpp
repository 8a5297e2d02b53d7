// Tween::LocalXFrom lives with the UI toolkit: on a user-interface object it moves the anchored x
// of the rect transform, which the engine's lower layers do not know.
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

std::shared_ptr<Tween> Tween::LocalXFrom(SceneObject* obj, float by, float duration) {
    if (!obj) throw NullReference("LocalXFrom: no object");
    Ref<SceneObject> target(obj);
    auto* rect = obj->GetComponent<UI::RectTransform>();
    Ref<UI::RectTransform> rectRef(rect);
    const float end = rect ? rect->anchoredPosition.x : obj->localPosition.x;
    auto write = [target, rectRef, hasRect = rect != nullptr](float x) {
        if (hasRect) {
            if (auto* r = rectRef.get()) r->anchoredPosition.x = x;
        } else if (auto* o = target.get()) {
            o->localPosition.x = x;
        }
    };
    write(end + by);
    return Float(end + by, end, duration, std::move(write));
}

}  // namespace Engine
