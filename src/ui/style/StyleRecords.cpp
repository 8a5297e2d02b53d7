#include "ui/style/StyleRecords.h"

#include "engine/util/VectorColorJson.h"

namespace HostFramework {

namespace {

// Field readers: an absent or null field keeps the default.
template <class T>
void Get(const nlohmann::json& j, const char* key, T& out) {
    if (auto it = j.find(key); it != j.end() && !it->is_null()) out = it->get<T>();
}
void Vec(const nlohmann::json& j, const char* key, glm::vec2& out) {
    if (auto it = j.find(key); it != j.end() && !it->is_null()) out = Engine::ReadVec2(*it);
}
template <class A>
void Link(const nlohmann::json& j, const char* key, Engine::AssetLink<A>& out) {
    if (auto it = j.find(key); it != j.end()) out = Engine::AssetLink<A>::FromJson(*it);
}
void Layout(const nlohmann::json& j, LinearlayoutCfg& out) {
    if (auto it = j.find("containerCfg"); it != j.end() && it->is_object()) out.Read(*it);
}

}  // namespace

void BaseCfg::Read(const nlohmann::json& j) {
    Get(j, "name", name);
    Get(j, "aliasName", aliasName);
}

void LinearlayoutCfg::Read(const nlohmann::json& j) {
    Vec(j, "spacing", spacing);
    offsets.clear();
    if (auto it = j.find("offsets"); it != j.end() && it->is_array())
        for (auto& o : *it) offsets.push_back(Engine::ReadVec2(o));
    Get(j, "isHorizontal", isHorizontal);
}

void TextType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Get(j, "textColor", textColor);
    Link(j, "font", font);
    Get(j, "hasShadow", hasShadow);
    Get(j, "shadowEffectColor", shadowEffectColor);
    Vec(j, "shadowEffectDistance", shadowEffectDistance);
    Get(j, "hasOutline", hasOutline);
    Get(j, "outlineEffectColor", outlineEffectColor);
    Vec(j, "outlineEffectDistance", outlineEffectDistance);
    Get(j, "hasContentSizeFitter", hasContentSizeFitter);
    Get(j, "horizontalFit", horizontalFit);
    Get(j, "verticalFit", verticalFit);
    Get(j, "hasGradient", hasGradient);
    Get(j, "gradientTopColor", gradientTopColor);
    Get(j, "gradientBottomColor", gradientBottomColor);
}

void ColorType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    if (auto it = j.find("color"); it != j.end()) color = Engine::ReadColor(*it);
}

void FontSizeType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Get(j, "fontSize", fontSize);
}

void BtnSizeType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Link(j, "iconSp", iconSp);
}

void ProgressType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Get(j, "textType", textType);
    Get(j, "textFontSizeType", textFontSizeType);
    Link(j, "bgSp", bgSp);
    Link(j, "fillSp", fillSp);
    Get(j, "hasText", hasText);
}

void BaseIconType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Vec(j, "frameSize", frameSize);
    Vec(j, "iconSize", iconSize);
}

void IconSizeType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Vec(j, "iconSize", iconSize);
    Vec(j, "iconImgSize", iconImgSize);
    Get(j, "iconNumText", iconNumText);
    Get(j, "iconNumFontSize", iconNumFontSize);
    Vec(j, "iconNumOffset", iconNumOffset);
    Get(j, "iconLevelText", iconLevelText);
    Get(j, "iconLevelFontSize", iconLevelFontSize);
    Vec(j, "userLevelOffset", userLevelOffset);
    Vec(j, "TopLeftOffset", TopLeftOffset);
    Vec(j, "TopRightOffset", TopRightOffset);
}

void ListItemType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Get(j, "bgHeight", bgHeight);
}

void ResTextType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Vec(j, "iconSize", iconSize);
    Get(j, "offsetY", offsetY);
    Get(j, "textType", textType);
    Get(j, "fontSizeType", fontSizeType);
    Layout(j, containerCfg);
}

void TextBtnHelperType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Get(j, "textType", textType);
    Get(j, "textSizeType", textSizeType);
    Get(j, "bgType", bgType);
    Layout(j, containerCfg);
}

void TextCostBtnHelperType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Get(j, "resTextType", resTextType);
    Get(j, "bgType", bgType);
    Layout(j, containerCfg);
}

void TextResBtnHelperType::Read(const nlohmann::json& j) {
    BaseCfg::Read(j);
    Get(j, "textType", textType);
    Get(j, "textSizeType", textSizeType);
    Get(j, "resTextType", resTextType);
    Get(j, "bgType", bgType);
    Layout(j, containerCfg);
}

}  // namespace HostFramework
