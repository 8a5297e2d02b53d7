#include "ui/lists/GroupAnim.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "ui/lists/EnterAnimFade.h"

namespace HostFramework {

void GroupAnim::TakeAnim() {
    if (anim) return;
    if (auto* own = gameObject()->GetComponent<EnterAnim>()) anim = own;
    else anim = gameObject()->AddComponent<EnterAnimFade>();
}

void GroupAnim::Awake() { TakeAnim(); }

void GroupAnim::Start() {
    TakeAnim();
    if (initPlay) RunAnim();
}

void GroupAnim::RunAnim() {
    Engine::SceneObject* parent = root.get();
    if (!parent) throw Engine::NullReference("GroupAnim.RunAnim: no root");
    if (!anim) throw Engine::NullReference("GroupAnim.RunAnim: no anim");
    StopAllAnimation();
    const float step = std::min(float(Engine::Runtime::Current().clock().deltaTime), kMaxStagger);
    // Index loop over a count taken first: an animation may add objects below the root.
    const size_t n = parent->childCount();
    m_tweeners.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (auto* child = parent->GetChild(i)) m_tweeners.push_back(anim->RunAnim(child, step * float(i)));
}

void GroupAnim::StopAllAnimation() {
    for (auto& t : m_tweeners) t->Kill(false);
    m_tweeners.clear();
}

namespace {
const bool registered = [] {
    Engine::Types::Register<GroupAnim>("HostFramework.GroupAnim")
        .Field("root", &GroupAnim::root)
        .Field("anim", &GroupAnim::anim)
        .Field("initPlay", &GroupAnim::initPlay);
    return true;
}();
}  // namespace

}  // namespace HostFramework
