#pragma once
// The camera rig: virtual cameras that carry a lens, and the brain on the real camera that blends
// from one virtual camera to the next with its default blend. Headless, so the rig only keeps the
// settings that the scripts and components give it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Describable.h"

namespace Engine {

class VirtualCamera : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.VirtualCamera")
public:
    struct Lens {
        float fieldOfView = 60.f;  // vertical, degrees
    };
    Lens lens;
    void Describe(nlohmann::ordered_json& out) const override;
};

class CameraBrain : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.CameraBrain")
public:
    // The curve of a blend.
    enum Style : int32_t { Cut = 0, EaseInOut = 1, EaseIn = 2, EaseOut = 3, HardIn = 4, HardOut = 5, Linear = 6 };
    struct BlendDefinition {
        int32_t style = EaseInOut;
        float time = 2.f;  // seconds
    };
    BlendDefinition defaultBlend;
    void Describe(nlohmann::ordered_json& out) const override;
};

}  // namespace Engine
