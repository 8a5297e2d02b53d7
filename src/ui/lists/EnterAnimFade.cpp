#include "ui/lists/EnterAnimFade.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/input/ComponentAccess.h"

namespace HostFramework {

using Engine::Tween;

std::shared_ptr<Tween> EnterAnimFade::RunAnim(Engine::SceneObject* animObj, float _delay) {
    if (!animObj) throw Engine::NullReference("EnterAnimFade.RunAnim: no object");
    Engine::Ref<Engine::UI::CanvasGroup> group(GetOrAdd<Engine::UI::CanvasGroup>(animObj));
    group->alpha = 0.f;
    auto fade = Tween::Float(0.f, 1.f, fadeTime, [group](float a) {
        if (auto* g = group.get()) g->alpha = a;
    });
    fade->SetDelay(delayScale * _delay);
    auto sequence = Tween::Sequence();
    sequence->Insert(0, fade);
    // Cut short, the item is left fully visible rather than half faded or hidden.
    sequence->OnKill([group] {
        if (auto* g = group.get()) g->alpha = 1.f;
    });
    return sequence;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<EnterAnimFade>("HostFramework.EnterAnimFade")
        .Field("delayScale", &EnterAnimFade::delayScale)
        .Field("fadeTime", &EnterAnimFade::fadeTime);
    return true;
}();
}  // namespace

}  // namespace HostFramework
