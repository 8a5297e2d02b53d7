#include "ui/camera/UVAnimator.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace HostFramework {

namespace {
// The time within a curve of this length; a curve that ends at time 0 (or before) is read at 0,
// where the remainder would be undefined.
float Wrapped(float time, float length) { return length > 0.f ? std::fmod(time, length) : 0.f; }
}  // namespace

void UVAnimator::Awake() {
    mainRenderer_ = gameObject()->GetComponent<Engine::Renderer>();
    time_ = 0.f;
    uMaxTime_ = UCurve.LastKeyTime();
    vMaxTime_ = VCurve.LastKeyTime();
}

void UVAnimator::Update() {
    Engine::Renderer* r = mainRenderer_.get();
    if (!r) throw Engine::NullReference("Object reference not set to an instance of an object");
    time_ += float(Engine::Runtime::Current().clock().deltaTime);
    offset_ = {UCurve.Evaluate(Wrapped(time_, uMaxTime_)), VCurve.Evaluate(Wrapped(time_, vMaxTime_))};
    for (auto& m : r->materials()) m->mainTextureOffset = offset_;
}

namespace {
const bool registered = [] {
    using Engine::Component;
    using Engine::FieldContext;
    Engine::Types::Register<UVAnimator>("HostFramework.UVAnimator")
        .Field("UCurve",
               [](Component& c, const nlohmann::json& v, const FieldContext&) {
                   static_cast<UVAnimator&>(c).UCurve = Engine::AnimationCurve::FromJson(v);
               })
        .Field("VCurve", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<UVAnimator&>(c).VCurve = Engine::AnimationCurve::FromJson(v);
        });
    return true;
}();
}  // namespace

}  // namespace HostFramework
