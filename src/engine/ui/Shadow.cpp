#include "engine/ui/Shadow.h"

#include <algorithm>

#include "engine/core/Types.h"
#include "engine/ui/Graphic.h"
#include "engine/util/VectorColorJson.h"

namespace Engine::UI {

void Shadow::setEffectColor(const Color& c) {
    effectColor_ = c;
    SetGraphicDirty();
}

void Shadow::setEffectDistance(glm::vec2 d) {
    effectDistance_ = d;
    SetGraphicDirty();
}

void Shadow::setUseGraphicAlpha(bool on) {
    useGraphicAlpha_ = on;
    SetGraphicDirty();
}

void Shadow::AppendCopy(std::vector<UIVertex>& out, const std::vector<UIVertex>& stream, float x, float y) const {
    const Color32 c = ToColor32(effectColor_);
    // `out` and `stream` must be different vectors, since push_back can move the storage being
    // walked.
    for (const UIVertex& v : stream) {
        UIVertex w = v;
        w.position.x += x;
        w.position.y += y;
        w.color = c;
        // An effect alpha of 128 on a vertex alpha of 128 gives 64, so the shadow fades with its
        // graphic.
        if (useGraphicAlpha_) w.color.a = uint8_t((unsigned(c.a) * v.color.a) / 255u);
        out.push_back(w);
    }
}

void Shadow::ModifyMesh(VertexBuilder& vh) {
    if (vh.currentVertCount() == 0) return;
    vh.GetUIVertexStream(stream_);
    out_.clear();
    out_.reserve(stream_.size() * 2);
    AppendCopy(out_, stream_, effectDistance_.x, effectDistance_.y);
    out_.insert(out_.end(), stream_.begin(), stream_.end());
    vh.Clear();
    vh.AddUIVertexTriangleStream(out_);
}

void Shadow::Describe(nlohmann::ordered_json& out) const {
    out["effectColor"] = WriteColor(effectColor_);
    out["effectDistance"] = WriteVec2(effectDistance_);
    out["useGraphicAlpha"] = useGraphicAlpha_;
}

namespace {
const bool registered = [] {
    auto shadow = Types::Register<Shadow>("Engine.UI.Shadow");
    Shadow::RegisterFields(shadow);
    return true;
}();
}  // namespace

}  // namespace Engine::UI
