#pragma once
// The record types of the style tables. A name field that points into another table is resolved by
// the component that reads it; colour fields of TextType name ColorData records.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/assets/AssetLink.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Font.h"
#include "engine/util/Color.h"
#include "lua/HostClass.h"
#include "ui/style/BaseCfg.h"

namespace HostFramework {

class TextType : public BaseCfg {
public:
    std::string textColor;
    Engine::AssetLink<Engine::UI::Font> font;
    bool hasShadow = false;
    std::string shadowEffectColor;
    glm::vec2 shadowEffectDistance{0.f};
    bool hasOutline = false;
    std::string outlineEffectColor;
    glm::vec2 outlineEffectDistance{0.f};
    bool hasContentSizeFitter = false;
    int horizontalFit = 0;
    int verticalFit = 0;
    bool hasGradient = false;
    std::string gradientTopColor;
    std::string gradientBottomColor;
    void Read(const nlohmann::json& j) override;
};

class ColorType : public BaseCfg {
public:
    Engine::Color color{};
    void Read(const nlohmann::json& j) override;
};

class FontSizeType : public BaseCfg {
public:
    int fontSize = 0;
    void Read(const nlohmann::json& j) override;
};

class BtnSizeType : public BaseCfg {
public:
    Engine::AssetLink<Engine::Sprite> iconSp;
    void Read(const nlohmann::json& j) override;
};

class ProgressType : public BaseCfg {
public:
    std::string textType;
    std::string textFontSizeType;
    Engine::AssetLink<Engine::Sprite> bgSp;
    Engine::AssetLink<Engine::Sprite> fillSp;
    bool hasText = false;
    void Read(const nlohmann::json& j) override;
};

class BaseIconType : public BaseCfg {
public:
    glm::vec2 frameSize{0.f};
    glm::vec2 iconSize{0.f};
    void Read(const nlohmann::json& j) override;
};

class IconSizeType : public BaseCfg {
public:
    glm::vec2 iconSize{0.f};
    glm::vec2 iconImgSize{0.f};
    std::string iconNumText;
    std::string iconNumFontSize;
    glm::vec2 iconNumOffset{0.f};
    std::string iconLevelText;
    std::string iconLevelFontSize;
    glm::vec2 userLevelOffset{0.f};
    glm::vec2 TopLeftOffset{0.f};
    glm::vec2 TopRightOffset{0.f};
    void Read(const nlohmann::json& j) override;
};

class ListItemType : public BaseCfg {
public:
    int bgHeight = 0;
    void Read(const nlohmann::json& j) override;
};

class ResTextType : public BaseCfg {
public:
    glm::vec2 iconSize{0.f};
    float offsetY = 0.f;  // authored; nothing reads it
    std::string textType;
    std::string fontSizeType;
    LinearlayoutCfg containerCfg;
    void Read(const nlohmann::json& j) override;
};

class TextBtnHelperType : public BaseCfg {
public:
    std::string textType;
    std::string textSizeType;
    std::string bgType;
    LinearlayoutCfg containerCfg;
    void Read(const nlohmann::json& j) override;
};

class TextCostBtnHelperType : public BaseCfg {
public:
    std::string resTextType;
    std::string bgType;
    LinearlayoutCfg containerCfg;
    void Read(const nlohmann::json& j) override;
};

class TextResBtnHelperType : public BaseCfg {
public:
    std::string textType;
    std::string textSizeType;
    std::string resTextType;
    std::string bgType;
    LinearlayoutCfg containerCfg;
    void Read(const nlohmann::json& j) override;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::TextType);
LUA_HOST_CLASS(HostFramework::ColorType);
LUA_HOST_CLASS(HostFramework::FontSizeType);
