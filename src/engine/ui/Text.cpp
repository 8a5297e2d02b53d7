#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Types.h"
#include "engine/util/Utf8.h"
#include "engine/util/VectorColorJson.h"

namespace Engine::UI {

const Font& Text::activeFont() const {
    const Font* f = font.get();
    return f ? *f : Font::Fallback();
}

float Text::Advance(const Font& f, char32_t c) const {
    float a = 0.f;
    // A character the font has no advance for takes no room.
    return f.GetCharacterAdvance(c, a) ? a * Scale(f) : 0.f;
}

// A width of 0 turns wrapping off. A line's end is exclusive and leaves out its line break, but a
// wrapped line keeps the space it was cut after. The last line is pushed even when empty, so there
// is at least one.
void Text::LayOut(float width, std::vector<Line>& lines) const {
    const Font& f = activeFont();
    DecodeUtf8(text, chars_);
    lines.clear();
    Line line{0, 0, false, 0.f};
    size_t lastSpace = SIZE_MAX;
    for (size_t i = 0; i < chars_.size(); ++i) {
        const char32_t c = chars_[i];
        if (c == U'\n') {
            line.end = i;
            line.hasBreak = true;
            lines.push_back(line);
            line = Line{i + 1, i + 1, false, 0.f};
            lastSpace = SIZE_MAX;
            continue;
        }
        const float a = Advance(f, c);
        // Without the test against line.begin, a character wider than the whole width would get an
        // empty line in front of it.
        if (width > 0.f && line.width + a > width && i > line.begin) {
            // Break after the last space of the line, else before this character.
            const size_t cut = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
            // With advances of 1 and a width of 4, "ab cd" overflows at the d: the cut is 3, the
            // finished line is "ab " with width 3, and the new line starts with the c already
            // counted. Both widths are summed afresh because line.width spans the cut.
            Line done{line.begin, cut, false, 0.f};
            for (size_t k = done.begin; k < cut; ++k) done.width += Advance(f, chars_[k]);
            lines.push_back(done);
            line = Line{cut, cut, false, 0.f};
            for (size_t k = cut; k < i; ++k) line.width += Advance(f, chars_[k]);
            lastSpace = SIZE_MAX;
        }
        if (c == U' ') lastSpace = i;
        line.width += a;
    }
    line.end = chars_.size();
    lines.push_back(line);
}

float Text::preferredWidth() const {
    LayOut(0.f, lines_);
    float w = 0.f;
    for (auto& l : lines_) w = std::max(w, l.width);
    return w;
}

std::vector<std::string> Text::WrappedLines() const {
    LayOut(horizontalOverflow == HorizontalWrapMode::Wrap ? LocalRect().size().x : 0.f, lines_);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (auto& l : lines_) {
        std::string line;
        for (size_t k = l.begin; k < l.end; ++k) AppendUtf8(line, chars_[k]);
        out.push_back(std::move(line));
    }
    return out;
}

float Text::preferredHeight() const {
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    LayOut(wrap ? LocalRect().size().x : 0.f, lines_);
    const Font& f = activeFont();
    const float lh = f.lineHeight() * Scale(f);
    // LayOut leaves at least one line, so the subtraction cannot wrap round. Three lines of height
    // 20 at a spacing of 1.5 give 20 + 2 * 30 = 80.
    return lh + float(lines_.size() - 1) * lh * lineSpacing;
}

void Text::OnPopulateMesh(VertexBuilder& vh) {
    const Rect r = LocalRect();
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    LayOut(wrap ? r.size().x : 0.f, lines_);
    const Font& f = activeFont();
    const float lh = f.lineHeight() * Scale(f), step = lh * lineSpacing;
    size_t shown = lines_.size();
    if (verticalOverflow == VerticalWrapMode::Truncate && r.size().y > 0.f) {
        // Counts the lines that fit whole: a height of 50 with line height and step 20 shows 2.
        // The small tolerance keeps an exact fit from being lost to rounding.
        shown = 0;
        while (shown < lines_.size() && lh + float(shown) * step <= r.size().y + 1e-4f) ++shown;
    }
    const float total = shown ? lh + float(shown - 1) * step : 0.f;
    // The alignment is read as a 3 by 3 grid, row by row: 5 gives column 2 and row 1, which is
    // right-aligned and vertically centred.
    const int a = int(alignment), column = a % 3, row = a / 3;
    float top = row == 0 ? r.max.y : row == 1 ? r.center().y + total / 2.f : r.min.y + total;
    const Color32 c = ToColor32(color);
    for (size_t li = 0; li < shown; ++li, top -= step) {
        const Line& line = lines_[li];
        float x = column == 0 ? r.min.x : column == 1 ? r.center().x - line.width / 2.f : r.max.x - line.width;
        // The line break gets a quad of zero width, so quad n belongs to decoded character n as
        // far as lines are shown.
        const size_t last = line.hasBreak ? line.end + 1 : line.end;
        for (size_t i = line.begin; i < last; ++i) {
            const float adv = chars_[i] == U'\n' ? 0.f : Advance(f, chars_[i]);
            const float y0 = top - lh, x1 = x + adv;
            vh.AddQuad({UIVertex{{x, top, 0.f}, c, {0.f, 1.f}}, UIVertex{{x1, top, 0.f}, c, {1.f, 1.f}},
                        UIVertex{{x1, y0, 0.f}, c, {1.f, 0.f}}, UIVertex{{x, y0, 0.f}, c, {0.f, 0.f}}});
            x = x1;
        }
    }
}

bool Text::InputsChanged() const {
    const Inputs& b = built_;
    // The font is compared by address, not by content.
    return b.text != text || b.fontSize != fontSize || b.font != font.get() || b.alignment != alignment ||
           b.horizontal != horizontalOverflow || b.vertical != verticalOverflow || b.lineSpacing != lineSpacing;
}

void Text::RememberInputs() {
    built_ = Inputs{text, fontSize, font.get(), alignment, horizontalOverflow, verticalOverflow, lineSpacing};
}

void Text::Describe(nlohmann::ordered_json& out) const {
    out["text"] = text;
    const Font* f = font.get();
    out["font"] = f ? f->name() : std::string();
    out["fontSize"] = fontSize;
    out["alignment"] = int(alignment);
    out["horizontalOverflow"] = horizontalOverflow == HorizontalWrapMode::Wrap ? "wrap" : "overflow";
    out["verticalOverflow"] = verticalOverflow == VerticalWrapMode::Truncate ? "truncate" : "overflow";
    Graphic::Describe(out);
}

namespace {
const bool registered = [] {
    GraphicFields(Types::Register<Text>("Engine.UI.Text"))
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("font", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Text&>(c).font = AssetLink<Font>::FromJson(v); })
        .Field("alignment", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            const int a = v.get<int>();
            if (a < 0 || a > 8) throw ArgumentError("text alignment out of range");
            static_cast<Text&>(c).alignment = TextAnchor(a);
        })
        .Field("horizontalOverflow", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<Text&>(c).horizontalOverflow = v.get<int>() == 1 ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
        })
        .Field("verticalOverflow", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<Text&>(c).verticalOverflow = v.get<int>() == 1 ? VerticalWrapMode::Overflow : VerticalWrapMode::Truncate;
        })
        .Field("lineSpacing", &Text::lineSpacing);
    return true;
}();
}  // namespace

}  // namespace Engine::UI
