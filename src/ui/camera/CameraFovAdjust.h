#pragma once
// Sets the field of view of the camera (or virtual camera) on its object for the screen shape, once
// at creation: by the aspect class, or scaled from the 1280 × 720 reference screen.
#include "engine/core/Component.h"

namespace HostFramework {

class CameraFovAdjust : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.CameraFovAdjust")
public:
    bool isVirtualCamera = true;
    bool changeWithAspectRatio = false;
    bool fovScaleWidth = false;
    float fov_aspect_4_3 = 15.f;
    float fov_aspect_16_9 = 15.f;
    float fov_aspect_iphoneX = 15.f;

    // The field of view for a screen of that many pixels (also sets `scale`).
    float FovFor(int width, int height);
    float scaleValue() const { return scale; }

    void Awake() override;

private:
    float scale = 1.f;
};

}  // namespace HostFramework
