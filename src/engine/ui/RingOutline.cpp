#include "engine/ui/RingOutline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Types.h"

namespace Engine::UI {

void RingOutline::Describe(nlohmann::ordered_json& out) const {
    Shadow::Describe(out);
    out["ringCount"] = ringCount_;
    out["firstSamples"] = firstSamples_;
    out["sampleIncrement"] = sampleIncrement_;
}

void RingOutline::setRingCount(int n) {
    ringCount_ = std::max(1, n);
    SetGraphicDirty();
}

void RingOutline::setFirstSamples(int n) {
    firstSamples_ = std::max(2, n);
    SetGraphicDirty();
}

void RingOutline::setSampleIncrement(int n) {
    sampleIncrement_ = std::max(1, n);
    SetGraphicDirty();
}

// With 2 rings, 4 first samples and an increment of 3 this gives 4 + 7 = 11. ModifyMesh reserves
// its buffer by this sum, so the two formulas must stay the same.
int RingOutline::copyCount() const {
    int n = 0;
    for (int i = 1; i <= ringCount_; ++i) n += firstSamples_ + (i - 1) * sampleIncrement_;
    return n;
}

void RingOutline::ModifyMesh(VertexBuilder& vh) {
    if (vh.currentVertCount() == 0) return;
    vh.GetUIVertexStream(stream_);
    out_.clear();
    out_.reserve(stream_.size() * size_t(copyCount() + 1));
    const glm::vec2 d = effectDistance();
    for (int ring = 1; ring <= ringCount_; ++ring) {
        const float rx = d.x * float(ring) / float(ringCount_), ry = d.y * float(ring) / float(ringCount_);
        const int samples = firstSamples_ + (ring - 1) * sampleIncrement_;
        const double step = 2.0 * std::numbers::pi / samples;
        // One ring of 4 samples has a step of 90 degrees and starts at 45, so its copies lie on
        // the diagonals.
        const double start = ring % 2 == 0 ? 0.0 : step / 2.0;
        for (int s = 0; s < samples; ++s) {
            const double phi = start + step * s;
            AppendCopy(out_, stream_, float(rx * std::cos(phi)), float(ry * std::sin(phi)));
        }
    }
    out_.insert(out_.end(), stream_.begin(), stream_.end());
    // The vertices are already held in stream_ and out_, so the builder can be emptied before it
    // takes the result.
    vh.Clear();
    vh.AddUIVertexTriangleStream(out_);
}

namespace {
const bool registered = [] {
    auto ring = Types::Register<RingOutline>("Engine.UI.RingOutline");
    Shadow::RegisterFields(ring);
    ring.Field("ringCount", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RingOutline&>(c).setRingCount(v.get<int>()); })
        .Field("firstSamples", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RingOutline&>(c).setFirstSamples(v.get<int>()); })
        .Field("sampleIncrement", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RingOutline&>(c).setSampleIncrement(v.get<int>()); });
    return true;
}();
}  // namespace

}  // namespace Engine::UI
