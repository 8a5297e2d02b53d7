#include "engine/core/Component.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Engine {

Component::Component() = default;
Component::~Component() = default;

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !IsDestroyed() && owner_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!owner_ || !owner_->activeInHierarchy() || IsDestroyed()) return;
    auto& rt = Runtime::Current();
    if (enabled && !enableCalled_) {
        enableCalled_ = true;
        OnEnable();
        rt.QueueStart(this);
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutineHandle(std::coroutine_handle<> h, detail::PromiseBase* promise) {
    return Runtime::Current().StartRoutine(this, h, promise);
}

void Component::StopRoutine(const RoutineHandle& handle) { Runtime::Current().StopRoutine(handle); }

void Component::StopAllRoutines() {
    if (Runtime::Exists()) Runtime::Current().StopRoutinesOf(this);
}

}  // namespace Engine
