#include "platform/PurchaseLoadingLayer.h"

#include <glm/gtc/quaternion.hpp>

#include "app/TimeUtils.h"
#include "engine/core/Types.h"

namespace HostFramework {

void PurchaseLoadingLayer::Awake() {
    _InitEvent();
    // Starting the clock here keeps the first Update from counting all the time since timestamp
    // zero.
    timeCount = TimeUtils::getTimestamp();
}

void PurchaseLoadingLayer::_InitEvent() { RegisterMessage(this, _messageList); }

void PurchaseLoadingLayer::Update() {
    const double now = TimeUtils::getTimestamp();
    // At -0.5 degrees per millisecond a 16 ms frame adds -8 degrees, and a full turn takes 720 ms.
    rotation += (now - timeCount) * kDegreesPerMillisecond;
    if (loadingIcon) loadingIcon->localRotation = glm::quat(glm::vec3(0.f, 0.f, glm::radians(static_cast<float>(rotation))));
    timeCount = now;
}

void PurchaseLoadingLayer::OnMessage(IMessage& message) {
    if (message.Name() == NotiConst::PURCHASE_INIT_FINISHED) Engine::Destroy(gameObject());
}

void PurchaseLoadingLayer::OnDestroy() { RemoveMessage(this, _messageList); }

namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::Types::Register<PurchaseLoadingLayer>("HostFramework.PurchaseLoadingLayer").Field("loadingIcon", &PurchaseLoadingLayer::loadingIcon);
    return true;
}();
}  // namespace

}  // namespace HostFramework
