#pragma once
// A text graphic. Its mesh has one quad per character of the text, "\n" included (a quad of no width
// at the end of its line), so effects can find a character's vertices by its index.
#include <string>
#include <vector>

#include "engine/assets/AssetLink.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
    ENGINE_TYPE_NAME("Engine.UI.Text")
public:
    std::string text;
    int fontSize = 14;
    AssetLink<Font> font;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;

    // The font the text is laid out with: its own, else the toolkit's fallback.
    const Font& activeFont() const;
    // Width of the widest line without wrapping; height of the lines at the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // The text cut into the lines it shows at the current width (UTF-8, without the "\n"s).
    std::vector<std::string> WrappedLines() const;

    void Describe(nlohmann::ordered_json& out) const override;

protected:
    void OnPopulateMesh(VertexBuilder& vh) override;
    bool InputsChanged() const override;
    void RememberInputs() override;

private:
    struct Line {
        size_t begin, end;  // code points [begin, end), the "\n" excluded
        bool hasBreak;      // ends with "\n" (which follows at index end)
        float width;
    };
    float Scale(const Font& f) const { return float(fontSize) / float(f.size()); }
    float Advance(const Font& f, char32_t c) const;
    // Splits the text into lines, wrapping at `width` when it is positive.
    void LayOut(float width, std::vector<Line>& lines) const;

    struct Inputs {
        std::string text;
        int fontSize = 0;
        const Font* font = nullptr;
        TextAnchor alignment{};
        HorizontalWrapMode horizontal{};
        VerticalWrapMode vertical{};
        float lineSpacing = 0;
    };
    Inputs built_;
    mutable std::vector<char32_t> chars_;  // reused between layouts
    mutable std::vector<Line> lines_;
};

}  // namespace Engine::UI
