#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <vector>

#include "engine/assets/AssetMakers.h"
#include "engine/util/TextCompare.h"
#include "engine/util/Utf8.h"

namespace Engine::UI {

ENGINE_DEFINE_ASSET_KIND(Font, "Engine.UI.Font", Asset)
ENGINE_DEFINE_ASSET_KIND(FixedFont, "Engine.UI.FixedFont", Font)
ENGINE_DEFINE_ASSET_KIND(TrueTypeFont, "Engine.UI.TrueTypeFont", Font)

Font& Font::Fallback() {
    // Made on first use and never deleted, so the reference stays valid until the process ends. At
    // size 16 the line height is 16 * 1.2 = 19.2 and each advance is 8.
    static FixedFont* font = [] {
        auto* f = new FixedFont("Fallback");
        f->Set(16, 19.2f, {}, 8.f);
        return f;
    }();
    return *font;
}

void FixedFont::Read(const nlohmann::json& j) {
    if (!j.is_object()) throw std::invalid_argument("a font is a JSON object");
    // Collected in a local map and stored by Set at the very end, so a throw on bad data leaves
    // the font as it was.
    std::unordered_map<char32_t, float> advances;
    std::vector<char32_t> cps;
    if (auto a = j.find("advances"); a != j.end()) {
        if (!a->is_object()) throw std::invalid_argument("\"advances\" is not an object");
        for (auto& [key, value] : a->items()) {
            DecodeUtf8(key, cps);
            if (cps.size() != 1) throw std::invalid_argument("advance key '" + key + "' is not one character");
            advances[cps[0]] = value.get<float>();
        }
    }
    const int size = j.value("size", 16);
    if (size <= 0) throw std::invalid_argument("font size must be positive");
    Set(size, j.value("lineHeight", float(size)), std::move(advances), j.value("defaultAdvance", -1.f));
}

void FixedFont::Set(int size, float lineHeight, std::unordered_map<char32_t, float> advances, float defaultAdvance) {
    size_ = size;
    lineHeight_ = lineHeight;
    advances_ = std::move(advances);
    defaultAdvance_ = defaultAdvance;
}

bool FixedFont::GetCharacterAdvance(char32_t c, float& advance) const {
    // A listed advance wins over the default and is returned as it stands.
    if (auto it = advances_.find(c); it != advances_.end()) {
        advance = it->second;
        return true;
    }
    if (defaultAdvance_ < 0) return false;
    advance = defaultAdvance_;
    return true;
}

namespace {
FT_Library Library() {
    // One library for the process; fonts are measured on the main thread only.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType cannot start");
        return l;
    }();
    return lib;
}
}  // namespace

// Owns the FreeType handle; the null check covers a face that failed to open.
struct TrueTypeFont::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// The bytes move into the member before the face opens, because FreeType keeps pointing into that
// buffer. As bytes_ is declared before face_, it is also destroyed after it. If the body throws,
// the members already built are released.
TrueTypeFont::TrueTypeFont(std::string name, std::string bytes, int size)
    : Font(std::move(name)), bytes_(std::move(bytes)), face_(std::make_unique<Face>()), size_(size) {
    if (FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(bytes_.data()), FT_Long(bytes_.size()), 0,
                           &face_->face) != 0)
        throw std::invalid_argument("not a font FreeType can read");
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(face_->face, 0, FT_UInt(size_)) != 0) throw std::invalid_argument("font cannot take its size");
    // FreeType gives these metrics in 1/64 pixel: 2432 / 64 = 38 pixels.
    lineHeight_ = float(face_->face->size->metrics.height) / 64.f;
    if (face_->face->family_name) family_ = face_->face->family_name;
}

// Defined here because unique_ptr needs the complete Face type to delete it.
TrueTypeFont::~TrueTypeFont() = default;

bool TrueTypeFont::GetCharacterAdvance(char32_t c, float& advance) const {
    auto it = cache_.find(c);
    if (it == cache_.end()) {
        float a = -1.f;
        FT_UInt glyph = FT_Get_Char_Index(face_->face, FT_ULong(c));
        // Glyph index 0 means the face lacks the character. That case and a failed load keep a at
        // -1, which is cached too, so FreeType is not asked again.
        if (glyph != 0 && FT_Load_Glyph(face_->face, glyph, FT_LOAD_DEFAULT) == 0)
            a = float(face_->face->glyph->advance.x) / 64.f;
        it = cache_.emplace(c, a).first;
    }
    if (it->second < 0) return false;
    advance = it->second;
    return true;
}

std::shared_ptr<Font> MakeFont(std::string_view entryPath, std::string name, std::string bytes, std::string& error) {
    try {
        auto dot = entryPath.find_last_of('.');
        std::string_view ext = dot == std::string_view::npos ? std::string_view{} : entryPath.substr(dot);
        if (EqualsIgnoreCase(ext, ".font")) {
            // With exceptions turned off, the parser reports bad JSON as a discarded value, which
            // the next line turns into the common error path.
            auto j = nlohmann::json::parse(bytes, nullptr, false);
            if (j.is_discarded()) throw std::invalid_argument("invalid JSON");
            auto f = std::make_shared<FixedFont>(std::move(name));
            f->Read(j);
            return f;
        }
        return std::make_shared<TrueTypeFont>(std::move(name), std::move(bytes));
    } catch (const std::exception& e) {
        error = std::string(entryPath) + ": " + e.what();
        return nullptr;
    }
}

namespace {

std::vector<std::shared_ptr<Asset>> MakeFontAsset(std::string_view entryPath, std::string name, std::string bytes,
                                                  std::string& error) {
    if (auto font = MakeFont(entryPath, std::move(name), std::move(bytes), error)) return {std::move(font)};
    return {};
}

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Font, MakeFontAsset);
    return true;
}();

}  // namespace

}  // namespace Engine::UI
