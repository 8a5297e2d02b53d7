#pragma once
// The spinner shown while the store starts: it turns its icon every frame and removes its object
// when the scripts send the facade message "PURCHASE_INIT_FINISHED".
#include <string>
#include <vector>

#include "app/Base.h"
#include "app/NotiConst.h"
#include "engine/core/SceneObject.h"

namespace HostFramework {

class PurchaseLoadingLayer : public View {
    ENGINE_TYPE_NAME("HostFramework.PurchaseLoadingLayer")
public:
    static constexpr double kDegreesPerMillisecond = -0.5;

    Engine::Ref<Engine::SceneObject> loadingIcon;  // set in the object template

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnMessage(IMessage& message) override;
    // Registers the messages again.
    void _InitEvent();

    double angle() const { return rotation; }

private:
    double timeCount = 0;
    double rotation = 0;
    std::vector<std::string> _messageList{NotiConst::PURCHASE_INIT_FINISHED};
};

}  // namespace HostFramework
