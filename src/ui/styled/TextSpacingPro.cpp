#include "ui/styled/TextSpacingPro.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/util/Utf8.h"

namespace HostFramework {

using Engine::UI::TextAnchor;

float TextSpacingPro::Offset(HorizontalAligmentType align, float spacing, int k, int m) {
    switch (align) {
        case HorizontalAligmentType::Left:
            return spacing * float(k);
        case HorizontalAligmentType::Center:
            return m % 2 == 0 ? spacing * (float(k - m / 2) + 0.5f) : spacing * float(k - m / 2);
        case HorizontalAligmentType::Right:
            return spacing * float(k - m + 1);
    }
    return 0.f;
}

void TextSpacingPro::ModifyMesh(Engine::UI::VertexBuilder& vh) {
    if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
    auto* text = gameObject()->GetComponent<Engine::UI::Text>();
    if (!text) {
        Engine::Log::Error("Missing Text component");
        return;
    }
    const int column = int(text->alignment) % 3;
    const auto align = HorizontalAligmentType(column);

    vh.GetUIVertexStream(stream_);
    Engine::DecodeUtf8(text->text, chars_);
    // Lines at '\n'; every line but the last carries its '\n' quad.
    auto& lines = lines_;
    lines.clear();
    size_t begin = 0;
    for (size_t i = 0; i < chars_.size(); ++i)
        if (chars_[i] == U'\n') {
            lines.emplace_back(begin, i);
            begin = i + 1;
        }
    lines.emplace_back(begin, chars_.size());

    const Engine::UI::Font& font = text->activeFont();
    float widest = 0.f;
    int start = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const int m = int(lines[li].second - lines[li].first);
        const bool last = li + 1 == lines.size();
        const Line line(start, last ? m : m + 1);
        start = line.EndVertexIndex + 1;
        float lo = 0.f, hi = 0.f;
        bool any = false;
        for (int j = line.StartVertexIndex; j <= line.EndVertexIndex && j < int(stream_.size()); ++j) {
            const int k = (j - line.StartVertexIndex) / 6;
            const float offset = Offset(align, Spacing, k, m);
            Engine::UI::UIVertex& v = stream_[size_t(j)];
            v.position.x += offset;
            const int q = j / 6, r = j % 6;
            const int target = r <= 2 ? 4 * q + r : r == 4 ? 4 * q + 3 : -1;
            if (target >= 0 && target < vh.currentVertCount()) vh.SetUIVertex(v, target);
            if (k < m) {
                lo = any ? std::min(lo, offset) : offset;
                hi = any ? std::max(hi, offset) : offset;
                any = true;
            }
        }
        // The width a line needs: its advances at the font's own size plus the spread its
        // characters were moved over.
        float advances = 0.f;
        for (size_t i = lines[li].first; i < lines[li].second; ++i) {
            float a = 0.f;
            if (font.GetCharacterAdvance(chars_[i], a)) advances += a;
        }
        widest = std::max(widest, advances + (hi - lo));
    }
    if (auto* le = gameObject()->GetComponent<Engine::UI::LayoutElement>()) le->preferredWidth = widest;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<TextSpacingPro>("HostFramework.TextSpacingPro").Field("Spacing", &TextSpacingPro::Spacing);
    return true;
}();
}  // namespace

}  // namespace HostFramework
