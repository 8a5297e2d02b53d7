#include "ui/styled/CommonText.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RingOutline.h"
#include "engine/ui/Text.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"
#include "ui/style/ConfigDataUtil.h"
#include "ui/styled/CustomGradient.h"

namespace HostFramework {

using Engine::Color;
using Engine::UI::RingOutline;
using Engine::UI::Shadow;

const std::string CommonText::NonBreakingSpace = "\u00A0";

namespace {
// The outline every outlined style gets: 5 rings, 4 samples on the first, 4 more on each further.
constexpr int kRings = 5, kFirstSamples = 4, kSampleIncrement = 4;

template <class T>
T* GetOrAdd(Engine::SceneObject* o, T* found) {
    return found ? found : o->AddComponent<T>();
}
}  // namespace

void CommonText::Awake() {
    // A missing text or colour table is the getter's error, and the rest of creation is skipped;
    // the fits then find no table and do nothing, quietly.
    _textData = ConfigDataUtil::GetBaseTextData();
    if (!_textData) return;
    _colorData = ConfigDataUtil::GetBaseColorData();
    if (!_colorData) return;
    _fontSizeData = ConfigDataUtil::GetFontSizeData();
    text = gameObject()->GetComponent<Engine::UI::Text>();
    // While a scene is edited nothing is applied here: the first refresh styles the text.
    if (!Engine::GetApp().isPlaying) return;
    fitBaseText();
    fitTextOutLine();
}

void CommonText::Update() {
    if (Engine::GetApp().isPlaying) return;
    if (nameType.empty() || fontSizeNameType.empty()) return;
    if (nameType == _nameType && fontSizeNameType == _fontSizeNameType) return;
    _nameType = nameType;
    _fontSizeNameType = fontSizeNameType;
    // Fresh maps, so that edits of the tables show.
    if (_textData) _textData->InitDic();
    if (_colorData) _colorData->InitDic();
    if (_fontSizeData) _fontSizeData->InitDic();
    fit();
}

Color CommonText::_calcColor(const Color& c) const {
    if (!_needAdjust) return c;
    const float L = 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b;
    const float s = std::clamp(_saturation, 0.f, 1.f), k = std::clamp(_contrast, 0.f, 1.f);
    auto ch = [&](float v) { return (L + (v * _brightness - L) * s) * k; };
    return Color{ch(c.r), ch(c.g), ch(c.b), c.a};
}

std::optional<Color> CommonText::StyleColor(const std::string& name) const {
    auto record = _colorData ? _colorData->GetDataByValue(name) : nullptr;
    if (!record) {
        Engine::Log::Error(name + " not fit");
        return std::nullopt;
    }
    return _calcColor(record->color);
}

Engine::UI::Text* CommonText::Ready() {
    if (nameType.empty() || fontSizeNameType.empty()) return nullptr;
    if (!_textData || !_colorData) return nullptr;
    text = gameObject()->GetComponent<Engine::UI::Text>();
    if (text && _fontSizeData)
        if (auto size = _fontSizeData->GetDataByValue(fontSizeNameType)) text->fontSize = size->fontSize;
    return text.get();
}

void CommonText::SetOutline(RingOutline& outline, const TextType& style) const {
    if (auto c = StyleColor(style.outlineEffectColor)) outline.setEffectColor(*c);
    outline.setEffectDistance(style.outlineEffectDistance);
    outline.setRingCount(kRings);
    outline.setFirstSamples(kFirstSamples);
    outline.setSampleIncrement(kSampleIncrement);
}

Engine::UI::RingOutline* CommonText::StayingOutline() const {
    for (auto* r : gameObject()->GetComponents<RingOutline>())
        if (std::none_of(leaving_.begin(), leaving_.end(), [r](const auto& l) { return l.get() == r; })) return r;
    return nullptr;
}

void CommonText::DeleteComponents(const std::vector<Engine::Component*>& components) const {
    for (auto* c : components) Engine::DestroyImmediate(c);
}

void CommonText::fit() {
    Engine::UI::Text* t = Ready();
    if (!t) return;
    auto style = _textData->GetDataByValue(nameType);
    if (!style) {
        Engine::Log::Error(nameType + " not fit");
        return;
    }
    Engine::SceneObject* o = gameObject();
    t->font = style->font;
    if (auto c = StyleColor(style->textColor)) t->color = *c;

    // Shadows are taken by their exact kind: a ring outline is a kind of shadow too, and must neither
    // stand in for the plain shadow nor be removed with it.
    if (style->hasGradient) {
        auto* g = GetOrAdd(o, o->GetComponent<CustomGradient>());
        if (auto c = StyleColor(style->gradientTopColor)) g->topColor = Engine::ToColor32(*c);
        if (auto c = StyleColor(style->gradientBottomColor)) g->bottomColor = Engine::ToColor32(*c);
        g->SetGraphicDirty();
        // Re-added below, after the gradient in effect order. Every ring outline goes, also one
        // still waiting for its end-of-frame removal, so the new one is the last effect.
        std::vector<Engine::Component*> effects(1, o->GetComponentExact<Shadow>());
        for (auto* r : o->GetComponents<RingOutline>()) effects.push_back(r);
        std::erase(effects, nullptr);
        DeleteComponents(effects);
    } else if (auto* g = o->GetComponent<CustomGradient>()) {
        DeleteComponents({g});
    }

    if (style->hasShadow) {
        auto* s = GetOrAdd(o, o->GetComponentExact<Shadow>());
        s->setEnabled(true);
        if (auto c = StyleColor(style->shadowEffectColor)) s->setEffectColor(*c);
        s->setEffectDistance(style->shadowEffectDistance);
    } else if (auto* s = o->GetComponentExact<Shadow>()) {
        DeleteComponents({s});
    }

    if (style->hasOutline) {
        SetOutline(*GetOrAdd(o, StayingOutline()), *style);
    } else {
        auto rings = o->GetComponents<RingOutline>();
        DeleteComponents({rings.begin(), rings.end()});
    }

    using Fit = Engine::UI::ContentSizeFitter::FitMode;
    if (style->hasContentSizeFitter) {
        auto* f = GetOrAdd(o, o->GetComponent<Engine::UI::ContentSizeFitter>());
        f->setEnabled(true);
        f->horizontalFit = Fit(std::clamp(style->horizontalFit, 0, 2));
        f->verticalFit = Fit(std::clamp(style->verticalFit, 0, 2));
        if (f->horizontalFit == Fit::PreferredSize) t->horizontalOverflow = Engine::UI::HorizontalWrapMode::Overflow;
        if (f->verticalFit == Fit::PreferredSize) t->verticalOverflow = Engine::UI::VerticalWrapMode::Overflow;
    } else if (auto* f = o->GetComponent<Engine::UI::ContentSizeFitter>()) {
        DeleteComponents({f});
    }
}

void CommonText::fitBaseText() {
    Engine::UI::Text* t = Ready();
    if (!t) return;
    if (auto style = _textData->GetDataByValue(nameType)) {
        t->font = style->font;
        if (auto c = StyleColor(style->textColor)) t->color = *c;
    }
}

void CommonText::fitTextOutLine() {
    // Only the style name counts here; the font size is fit's and fitBaseText's business. The colour
    // table colours the outline, and an object without a text has nothing to outline.
    if (!_textData || !_colorData) return;
    auto style = _textData->GetDataByValue(nameType);
    if (!style || !style->hasOutline) return;
    Engine::SceneObject* o = gameObject();
    text = o->GetComponent<Engine::UI::Text>();
    if (!text) return;
    std::erase_if(leaving_, [](const auto& l) { return !l; });
    for (auto* r : o->GetComponents<RingOutline>()) {
        Engine::Destroy(r);
        leaving_.emplace_back(r);
    }
    SetOutline(*o->AddComponent<RingOutline>(), *style);
}

void CommonText::AdjustTextColor(bool needAdjust, float brightness, float saturation, float contrast) {
    _needAdjust = needAdjust;
    _brightness = brightness;
    _saturation = saturation;
    _contrast = contrast;
    fit();
}

std::optional<std::vector<std::shared_ptr<TextType>>> CommonText::getTypesList() const {
    if (!_textData) return std::nullopt;
    return _textData->types;
}

std::optional<std::vector<std::shared_ptr<FontSizeType>>> CommonText::getFontSizeList() const {
    if (!_fontSizeData) return std::nullopt;
    return _fontSizeData->types;
}

void CommonText::Describe(nlohmann::ordered_json& out) const {
    out["nameType"] = nameType;
    out["fontSizeNameType"] = fontSizeNameType;
    out["needAdjust"] = _needAdjust;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CommonText>("HostFramework.CommonText")
        .Field("nameType", &CommonText::nameType)
        .Field("fontSizeNameType", &CommonText::fontSizeNameType);
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<CommonText>("HostFramework.CommonText")
        .Base<Engine::Component>()
        .Method("fit", &CommonText::fit)
        .Method("fitBaseText", &CommonText::fitBaseText)
        .Method("fitTextOutLine", &CommonText::fitTextOutLine)
        .Method("AdjustTextColor", &CommonText::AdjustTextColor)
        .Method("getTypesList", &CommonText::getTypesList)
        .Method("getFontSizeList", &CommonText::getFontSizeList)
        .Property("nameType", &CommonText::nameType)
        .Property("fontSizeNameType", &CommonText::fontSizeNameType)
        .StaticProperty("NonBreakingSpace", [] { return CommonText::NonBreakingSpace; });
});
}  // namespace

}  // namespace HostFramework
