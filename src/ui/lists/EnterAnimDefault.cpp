#include "ui/lists/EnterAnimDefault.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "ui/input/ComponentAccess.h"

namespace HostFramework {

using Engine::Tween;

std::shared_ptr<Tween> EnterAnimDefault::RunAnim(Engine::SceneObject* animObj, float _delay) {
    if (!animObj) throw Engine::NullReference("EnterAnimDefault.RunAnim: no object");
    Engine::Ref<Engine::UI::RectTransform> rect(Engine::UI::RectOf(animObj));
    const float restX = rect->anchoredPosition.x;
    auto move = Tween::LocalXFrom(animObj, kSlide, kSlideTime);
    move->SetDelay(_delay);

    Engine::Ref<Engine::UI::CanvasGroup> group(GetOrAdd<Engine::UI::CanvasGroup>(animObj));
    group->alpha = 0.f;
    auto fade = Tween::Float(0.f, 1.f, kFadeTime, [group](float a) {
        if (auto* g = group.get()) g->alpha = a;
    });
    fade->SetDelay(_delay);

    auto sequence = Tween::Sequence();
    sequence->Insert(0, move).Insert(0, fade);
    // Cut short, the item is left where and as it would have ended: in place and fully visible.
    sequence->OnKill([rect, group, restX] {
        if (auto* r = rect.get()) r->anchoredPosition.x = restX;
        if (auto* g = group.get()) g->alpha = 1.f;
    });
    return sequence;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<EnterAnimDefault>("HostFramework.EnterAnimDefault");
    return true;
}();
}  // namespace

}  // namespace HostFramework
