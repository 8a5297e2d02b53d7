// The scroll rectangle and the recycling list as the scripts see them (Engine.UI).
#include <tuple>

#include "engine/ui/RecyclingList.h"
#include "engine/ui/ScrollRect.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace Lua {
namespace {

using namespace Engine::UI;

Registration reg([] {
    // Assigning verticalNormalizedPosition reads the current x and passes it back with the new y,
    // so the horizontal scroll stays put: from (0.25, 0.5), assigning 0 sets (0.25, 0). Both
    // normalized properties write through SetNormalizedPosition instead of a field.
    Class<ScrollRect>("Engine.UI.ScrollRect")
        .Base<Engine::Component>()
        .Property("content", [](ScrollRect& s) { return s.content.get(); }, [](ScrollRect& s, RectTransform* r) { s.content = r; })
        .Property("horizontal", &ScrollRect::horizontal)
        .Property("vertical", &ScrollRect::vertical)
        .Property("inertia", &ScrollRect::inertia)
        .Property("velocity", &ScrollRect::velocity)
        .Property("normalizedPosition", [](ScrollRect& s) { return s.normalizedPosition(); },
                  [](ScrollRect& s, glm::vec2 v) { s.SetNormalizedPosition(v); })
        .Property("verticalNormalizedPosition", [](ScrollRect& s) { return s.normalizedPosition().y; },
                  [](ScrollRect& s, float y) { s.SetNormalizedPosition({s.normalizedPosition().x, y}); })
        .Method("StopMovement", &ScrollRect::StopMovement);
    // Built on ScrollRect, so the scrolling members above are declared once. itemTypeStart and
    // itemTypeEnd are given a getter alone, since the list works them out through its own methods.
    Class<RecyclingList>("Engine.UI.RecyclingList")
        .Base<ScrollRect>()
        .Property("totalCount", &RecyclingList::totalCount)
        .Property("contentConstraintCount", &RecyclingList::contentConstraintCount)
        .Property("itemTypeStart", [](RecyclingList& l) { return l.itemTypeStart(); })
        .Property("itemTypeEnd", [](RecyclingList& l) { return l.itemTypeEnd(); })
        .Method("ClearCells", &RecyclingList::ClearCells)
        .Method("RefillCellsFromEnd", &RecyclingList::RefillFromEnd)
        .Method("GetFirstItem", [](RecyclingList& l) {
            // The offset comes back through an argument, which a script cannot pass, so it is
            // returned beside the item index. The call needs its own statement: inside the tuple's
            // arguments, offset might be read before it is filled.
            float offset = 0;
            const int item = l.GetFirstItem(offset);
            return std::tuple<int, float>(item, offset);
        })
        .Method("GetLastItem", [](RecyclingList& l) {
            // Same order as above: the call fills offset first, then the pair is built.
            float offset = 0;
            const int item = l.GetLastItem(offset);
            return std::tuple<int, float>(item, offset);
        });
});

}  // namespace
}  // namespace Lua
