// Event data as the scripts see it: the base data, and the pointer data the input handlers get.
// Scripts may make pointer data of their own (PointerEventData.New()) to call handlers with.
#include "engine/core/SceneObject.h"
#include "engine/ui/EventData.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace Lua {
namespace {

using namespace Engine::UI;

Registration reg([] {
    Class<BaseEventData>("Engine.UI.BaseEventData").Property("used", &BaseEventData::used);
    Class<PointerEventData>("Engine.UI.PointerEventData")
        .Base<BaseEventData>()
        .Constructor<>()
        .Property("pointerId", &PointerEventData::pointerId)
        .Property("position", &PointerEventData::position)
        .Property("delta", &PointerEventData::delta)
        .Property("pressPosition", &PointerEventData::pressPosition)
        .Property("scrollDelta", &PointerEventData::scrollDelta)
        .Property("dragging", [](PointerEventData& e) { return e.dragging; })
        .Property("clickCount", [](PointerEventData& e) { return e.clickCount; })
        .Property("pointerEnter", [](PointerEventData& e) { return e.pointerEnter.get(); })
        .Property("pointerPress", [](PointerEventData& e) { return e.pointerPress.get(); })
        .Property("pointerDrag", [](PointerEventData& e) { return e.pointerDrag.get(); })
        .Property("pointerCurrentRaycast", [](PointerEventData& e) { return e.pointerCurrentRaycast.get(); });
});

}  // namespace
}  // namespace Lua
