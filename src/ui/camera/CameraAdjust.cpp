#include "ui/camera/CameraAdjust.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace HostFramework {

namespace {
// The limits are the 32-bit floats nearest 1.3433 and 1.7878, compared in 64-bit.
constexpr double kLimit4x3 = 1.3433333730697632;
constexpr double kLimit16x9 = 1.7877777910232544;
}  // namespace

bool CameraAdjust::ActiveFor(float r) const {
    const double wide = r;
    if (aspectType_4_3) return wide <= kLimit4x3;
    if (aspectType_16_9) return wide > kLimit4x3 && wide <= kLimit16x9;
    return aspectType_iphoneX && wide > kLimit16x9;
}

void CameraAdjust::Awake() {
    const auto& app = Engine::GetApp();
    const float r = float(app.screenWidth) / float(app.screenHeight);
    gameObject()->SetActive(ActiveFor(r));
}

void CameraAdjust::Describe(nlohmann::ordered_json& out) const {
    out["aspectType_4_3"] = aspectType_4_3;
    out["aspectType_16_9"] = aspectType_16_9;
    out["aspectType_iphoneX"] = aspectType_iphoneX;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CameraAdjust>("HostFramework.CameraAdjust")
        .Field("aspectType_4_3", &CameraAdjust::aspectType_4_3)
        .Field("aspectType_16_9", &CameraAdjust::aspectType_16_9)
        .Field("aspectType_iphoneX", &CameraAdjust::aspectType_iphoneX);
    return true;
}();
}  // namespace

}  // namespace HostFramework
