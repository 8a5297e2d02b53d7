#include "engine/scene/CameraRig.h"

#include "engine/core/Types.h"
#include "engine/util/NumberText.h"

namespace Engine {

void VirtualCamera::Describe(nlohmann::ordered_json& out) const { out["lensFieldOfView"] = FloatForJson(lens.fieldOfView); }

void CameraBrain::Describe(nlohmann::ordered_json& out) const {
    out["blendStyle"] = defaultBlend.style;
    out["blendTime"] = FloatForJson(defaultBlend.time);
}

namespace {
const bool registered = [] {
    Types::Register<VirtualCamera>("Engine.VirtualCamera")
        .Field("fieldOfView", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<VirtualCamera&>(c).lens.fieldOfView = v.get<float>();
        });
    Types::Register<CameraBrain>("Engine.CameraBrain")
        .Field("blendStyle",
               [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<CameraBrain&>(c).defaultBlend.style = v.get<int32_t>(); })
        .Field("blendTime",
               [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<CameraBrain&>(c).defaultBlend.time = v.get<float>(); });
    return true;
}();
}  // namespace

}  // namespace Engine
