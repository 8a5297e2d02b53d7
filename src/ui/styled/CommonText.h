#pragma once
// Styles the text graphic of its object from the style tables: font size from FontSizeData
// (`fontSizeNameType`), and from the TextData record `nameType` the font, colour, gradient, shadow,
// ring outline and content-size fitting. The colour adjustment (brightness, saturation, contrast)
// applies to every colour it takes from ColorData.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Describable.h"
#include "engine/util/Color.h"
#include "ui/style/StyleTables.h"

namespace Engine::UI {
class Text;
class RingOutline;
}

namespace HostFramework {

class CommonText : public Engine::Component, public Engine::Describable {
    ENGINE_TYPE_NAME("HostFramework.CommonText")
public:
    static const std::string NonBreakingSpace;

    std::string nameType;
    std::string fontSizeNameType;

    // Takes the tables and the text, then, while the game runs, applies size, font, colour and a fresh
    // ring outline. A table getter's error ends it there: the component keeps no table.
    void Awake() override;
    // While a scene is edited: restyles at once when a name changed since the last refresh.
    void Update() override;

    void fit();
    void fitBaseText();
    void fitTextOutLine();
    void AdjustTextColor(bool needAdjust, float brightness, float saturation, float contrast);
    std::optional<std::vector<std::shared_ptr<TextType>>> getTypesList() const;
    std::optional<std::vector<std::shared_ptr<FontSizeType>>> getFontSizeList() const;

    void Describe(nlohmann::ordered_json& out) const override;

private:
    Engine::Color _calcColor(const Engine::Color& colour) const;
    // The adjusted colour of a ColorData record; a missing record is logged and gives nothing.
    std::optional<Engine::Color> StyleColor(const std::string& name) const;
    // The early returns shared by fit and fitBaseText: names set, tables present, a text graphic on
    // the object; then the font size of the size name, when FontSizeData has it.
    Engine::UI::Text* Ready();
    void SetOutline(Engine::UI::RingOutline& outline, const TextType& style) const;
    // The object's first ring outline that is not waiting for its end-of-frame removal.
    Engine::UI::RingOutline* StayingOutline() const;
    void DeleteComponents(const std::vector<Engine::Component*>& components) const;

    Engine::Ref<TextData> _textData;
    Engine::Ref<FontSizeData> _fontSizeData;
    Engine::Ref<ColorData> _colorData;
    Engine::Ref<Engine::UI::Text> text;
    float _brightness = 1.f;
    float _saturation = 1.f;
    float _contrast = 1.f;
    bool _needAdjust = false;
    // Design time: the names of the last refresh.
    std::string _nameType;
    std::string _fontSizeNameType;
    // Ring outlines fitTextOutLine marked for removal at the end of the frame: a fit in the same
    // frame must style the outline that stays, not one of these.
    std::vector<Engine::Ref<Engine::UI::RingOutline>> leaving_;
};

}  // namespace HostFramework
