#pragma once
// Font assets: the advance of each character and the line height at the font's own size. Two kinds:
// a fixed-advance font described in JSON (".font"), whose numbers are exact, and a TrueType font
// (".ttf", ".otf") measured with FreeType.
//   {"name": "Title", "size": 20, "lineHeight": 24, "advances": {"A": 12, "i": 4}, "defaultAdvance": 10}
// A character missing from "advances" takes "defaultAdvance"; without one it has no information.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace Engine::UI {

class Font : public Asset {
    ENGINE_ASSET_KIND("Engine.UI.Font")
public:
    using Asset::Asset;
    // The size the metrics below are given at.
    virtual int size() const = 0;
    virtual float lineHeight() const = 0;
    // The advance of a character at the font's own size; false when the font has no information.
    virtual bool GetCharacterAdvance(char32_t c, float& advance) const = 0;

    // What texts use when they have no font: every character half the size wide, lines 1.2 sizes high.
    static Font& Fallback();
};

class FixedFont : public Font {
    ENGINE_ASSET_KIND("Engine.UI.FixedFont")
public:
    explicit FixedFont(std::string name) : Font(std::move(name)) {}
    // Reads the JSON form; throws on malformed data.
    void Read(const nlohmann::json& j);
    void Set(int size, float lineHeight, std::unordered_map<char32_t, float> advances, float defaultAdvance = -1.f);

    int size() const override { return size_; }
    float lineHeight() const override { return lineHeight_; }
    bool GetCharacterAdvance(char32_t c, float& advance) const override;

private:
    int size_ = 16;
    float lineHeight_ = 16.f;
    std::unordered_map<char32_t, float> advances_;
    float defaultAdvance_ = -1.f;  // below 0: none
};

class TrueTypeFont : public Font {
    ENGINE_ASSET_KIND("Engine.UI.TrueTypeFont")
public:
    static constexpr int kDefaultSize = 32;
    // Opens the face from the file's bytes; throws when FreeType cannot read them.
    TrueTypeFont(std::string name, std::string bytes, int size = kDefaultSize);
    ~TrueTypeFont() override;

    int size() const override { return size_; }
    float lineHeight() const override { return lineHeight_; }
    bool GetCharacterAdvance(char32_t c, float& advance) const override;
    const std::string& familyName() const { return family_; }

private:
    struct Face;
    std::string bytes_;  // FreeType reads the face from this buffer for its whole life
    std::unique_ptr<Face> face_;
    int size_;
    float lineHeight_ = 0.f;
    std::string family_;
    mutable std::unordered_map<char32_t, float> cache_;  // advances asked for so far (-1: none)
};

// The font asset of a bundle entry (".font" JSON or TrueType bytes); nothing and an error text when
// the entry is malformed.
std::shared_ptr<Font> MakeFont(std::string_view entryPath, std::string name, std::string bytes, std::string& error);

}  // namespace Engine::UI
