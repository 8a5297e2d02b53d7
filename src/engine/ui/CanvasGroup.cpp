#include "engine/ui/CanvasGroup.h"

#include "engine/core/Types.h"

namespace Engine::UI {

void CanvasGroup::Describe(nlohmann::ordered_json& out) const {
    out["alpha"] = alpha;
    out["interactable"] = interactable;
    out["blocksRaycasts"] = blocksRaycasts;
}

namespace {
const bool registered = [] {
    Types::Register<CanvasGroup>("Engine.UI.CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    return true;
}();
}  // namespace

}  // namespace Engine::UI
