#pragma once
// Keeps its object only on the screen shapes it is made for (4:3, 16:9 or wider), decided once at
// creation.
#include "engine/core/Component.h"
#include "engine/core/Describable.h"

namespace HostFramework {

class CameraAdjust : public Engine::Component, public Engine::Describable {
    ENGINE_TYPE_NAME("HostFramework.CameraAdjust")
public:
    bool aspectType_4_3 = false;
    bool aspectType_16_9 = false;
    bool aspectType_iphoneX = false;

    // Whether an object with these flags stays active on a screen of width ÷ height `r`.
    bool ActiveFor(float r) const;

    void Awake() override;
    void Describe(nlohmann::ordered_json& out) const override;
};

}  // namespace HostFramework
