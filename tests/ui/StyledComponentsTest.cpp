// The self-styling icons, buttons, bars and layouts over real tables and sprites in bundles.
#include <zlib.h>

#include <functional>

#include "StyleFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"
#include "lua/Lua.h"
#include "support/DumpLookup.h"
#include "ui/icons/BaseIcon.h"
#include "ui/icons/HeroIcon.h"
#include "ui/icons/IconScaleContainer.h"
#include "ui/icons/IconUnscaleContainer.h"
#include "ui/icons/ItemIcon.h"
#include "ui/icons/UserIcon.h"
#include "ui/lists/LinearlayoutContainer.h"
#include "ui/styled/BtnBgSelector.h"
#include "ui/styled/CommonListItem.h"
#include "ui/styled/CommonProgress.h"
#include "ui/styled/CommonText.h"
#include "ui/styled/ResText.h"
#include "ui/styled/TextBtnHelper.h"

namespace {

using namespace StyleTest;
using Engine::SceneObject;
using Engine::UI::RectOf;

// A PNG of that size: the header is all the size is read from.
std::string Png(uint32_t w, uint32_t h) {
    // PNG stores integers with the highest byte first, so a width of 200 becomes the bytes 00 00
    // 00 c8.
    auto be = [](std::string& s, uint32_t v) {
        for (int k = 3; k >= 0; --k) s += char((v >> (8 * k)) & 0xff);
    };
    // A chunk is the data length, the four-letter type, the data and a checksum. The length counts
    // the data alone, while the checksum covers type and data together, hence the joined body.
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be(out, uint32_t(data.size()));
        const std::string body = type + data;
        out += body;
        be(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string ihdr;
    be(ihdr, w);
    be(ihdr, h);
    // The explicit length is needed because the literal contains zero bytes, where a plain
    // conversion would stop. Width, height and these 5 bytes make up the 13 bytes an IHDR chunk
    // must have.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk(png, "IEND", "");
    return png;
}

class StyledTest : public StyleFixture {
protected:
    void AddSources(const fs::path& res, nlohmann::json& bundles) override {
        auto sprite = [](const char* name) { return nlohmann::json{{"asset", "Res/UITextures/Common"}, {"name", name}}; };
        BundleTest::WriteFile(res / "UITextures/Common/btn_bg.png", Png(64, 48));
        BundleTest::WriteFile(res / "UITextures/Common/bar_bg.png", Png(200, 16));
        BundleTest::WriteFile(res / "UITextures/Common/bar_fill.png", Png(190, 12));
        Table(res, bundles, "BtnSizeData", {{{"name", "Btn"}, {"iconSp", sprite("btn_bg")}}});
        Table(res, bundles, "ProgressData",
              {{{"name", "Bar"}, {"textType", "Plain"}, {"textFontSizeType", "Small"}, {"bgSp", sprite("bar_bg")}, {"fillSp", sprite("bar_fill")}, {"hasText", true}},
               {{"name", "BarNoText"}, {"bgSp", sprite("bar_bg")}, {"fillSp", sprite("bar_fill")}, {"hasText", false}}});
        Table(res, bundles, "IconSizeData",
              {{{"name", "IconSizeXL"}, {"iconSize", {80, 80}}, {"iconImgSize", {70, 70}}, {"iconLevelText", "Plain"},
                {"iconLevelFontSize", "Small"}, {"userLevelOffset", {5, -5}}, {"TopLeftOffset", {-30, 30}}, {"TopRightOffset", {30, 30}},
                {"iconNumText", "Plain"}, {"iconNumFontSize", "Big"}, {"iconNumOffset", {20, -25}}}});
        Table(res, bundles, "BaseIconData", {{{"name", "Frame"}, {"frameSize", {90, 90}}, {"iconSize", {72, 72}}}});
        Table(res, bundles, "TextBtnHelperData", {{{"name", "OkBtn"}, {"textType", "Plain"}, {"textSizeType", "Big"}, {"bgType", "Btn"}}});
        Table(res, bundles, "ResTextData",
              {{{"name", "Gold"}, {"iconSize", {40, 30}}, {"textType", "Plain"}, {"fontSizeType", "Small"},
                {"containerCfg", {{"spacing", {3, 7}}, {"isHorizontal", false}}}},
               {{"name", "GoldRow"}, {"iconSize", {20, 20}}, {"textType", "Full"}, {"fontSizeType", "Big"},
                {"containerCfg", {{"spacing", {5, 9}}, {"isHorizontal", true}}}},
               {{"name", "Price"}, {"iconSize", {24, 22}}, {"textType", "Plain"}, {"fontSizeType", "Small"},
                {"containerCfg", {{"spacing", {3, 6}}, {"isHorizontal", false}}}}});
        Table(res, bundles, "ListItemSizeData", {{{"name", "Row"}, {"bgHeight", 64}}});
        Table(res, bundles, "TextCostBtnHelperData", {{{"name", "BuyBtn"}, {"resTextType", "Price"}, {"bgType", "Btn"}}});
        Table(res, bundles, "TextResBtnHelperData",
              {{{"name", "ResBtn"}, {"textType", "Plain"}, {"textSizeType", "Big"}, {"resTextType", "Price"}, {"bgType", "Btn"},
                {"containerCfg", {{"spacing", {7, 0}}, {"isHorizontal", true}}}}});
        bundles.push_back({{"path", "Res/UITextures/Common"}});
        // Frame backgrounds of two sizes; other sizes ship none.
        for (auto& [name, w, h] : kFrameSprites) BundleTest::WriteFile(res / "UITextures/IconBase" / (std::string(name) + ".png"), Png(w, h));
        bundles.push_back({{"path", "Res/UITextures/IconBase"}});
    }
    struct FrameSprite {
        const char* name;
        uint32_t w, h;
    };
    static constexpr FrameSprite kFrameSprites[] = {
        {"icon_img_bg_XL", 96, 92}, {"icon_star_bg_XL", 100, 40}, {"icon_mid_img_bg_L", 60, 58}, {"icon_mid_star_bg_L", 64, 20}};
    // The sprites are asked for by their full asset path; the alias table leads each to its bundle.
    void AliasFrameSprites() {
        for (auto& f : kFrameSprites)
            rm_->resourceConfig[std::string(BaseIcon::kIconBase) + f.name + ".png"] = "Res/UITextures/IconBase";
    }
    static const Engine::Sprite* SpriteOf(SceneObject* o) { return o->GetComponent<Engine::UI::Image>()->sprite.get(); }
    static nlohmann::json ImageObject(const char* name) {
        return {{"name", name}, {"components", {Rect({1, 1}), Styled("Engine.UI.Image", nlohmann::json::object())}}};
    }
    static void Table(const fs::path& res, nlohmann::json& bundles, const std::string& name, nlohmann::json records) {
        BundleTest::WriteFile(res / ("Config/" + name + ".asset"), nlohmann::json{{"type", "HostFramework." + name}, {"types", records}}.dump());
        bundles.push_back({{"path", "Res/Config/" + name + ".asset"}});
    }
    SceneObject* Make(nlohmann::json description, SceneObject* parent = nullptr) { return Engine::Types::Instantiate(description, parent); }
    static nlohmann::json Rect(glm::vec2 size) { return {{"type", "Engine.UI.RectTransform"}, {"fields", {{"sizeDelta", {size.x, size.y}}}}}; }
    static nlohmann::json Styled(const char* type, nlohmann::json fields) { return {{"type", type}, {"fields", fields}}; }
    static nlohmann::json CaptionObject(const char* name, bool active = true) {
        return {{"name", name}, {"active", active}, {"components", {Rect({100, 20}), Styled("Engine.UI.Text", {{"text", "go"}}), Styled("HostFramework.CommonText", nlohmann::json::object())}}};
    }
    // A resource amount in a column: an icon with a layout element and a styled text.
    SceneObject* MakeResText(const char* nameType) {
        return Make({{"name", "Res"},
                     {"components", {Rect({100, 40}), Styled("Engine.UI.VerticalLayoutGroup", {{"spacing", 1}}),
                                     Styled("HostFramework.ResText", {{"nameType", nameType}, {"resGo", {{"ref", "Icon"}}}, {"textGo", {{"ref", "Amount"}}}})}},
                     {"children", {{{"name", "Icon"}, {"components", {Rect({1, 1}), Styled("Engine.UI.LayoutElement", {{"preferredWidth", 1}, {"preferredHeight", 1}})}}},
                                   CaptionObject("Amount")}}});
    }
    // A hero icon with every child set.
    SceneObject* MakeHero() {
        return Make({{"name", "Hero"},
                     {"components", {Rect({10, 10}), Styled("HostFramework.HeroIcon", {{"nameType", "IconSizeXL"}, {"scaleGo", {{"ref", "Scale"}}},
                                                                                      {"unscaleGo", {{"ref", "Unscale"}}}, {"levelText", {{"ref", "Level"}}},
                                                                                      {"BaseIcon", {{"ref", "Frame"}}}, {"TopLeftGo", {{"ref", "TL"}}},
                                                                                      {"IconImg", {{"ref", "Img"}}}})}},
                     {"children", {{{"name", "Scale"}, {"components", {Rect({100, 100}), Styled("HostFramework.IconScaleContainer", nlohmann::json::object())}}},
                                   {{"name", "Unscale"}, {"components", {Rect({1, 1}), Styled("HostFramework.IconUnscaleContainer", nlohmann::json::object())}}},
                                   {{"name", "Frame"}, {"components", {Rect({1, 1}), Styled("HostFramework.BaseIcon", {{"nameType", "Frame"}, {"iconStr", ""}})}}},
                                   CaptionObject("Level"),
                                   {{"name", "TL"}, {"components", {Rect({1, 1})}}},
                                   {{"name", "Img"}, {"components", {Rect({1, 1})}}}}}});
    }
    // The width and height of a dumped object's rectangle.
    static glm::vec2 DumpedSize(const nlohmann::ordered_json& dump, const char* path) {
        const auto rect = TestSupport::DumpObject(dump, path)["rect"];
        return rect.is_array() ? glm::vec2(rect[2].get<float>(), rect[3].get<float>()) : glm::vec2(-1.f);
    }
};

TEST_F(StyledTest, ButtonBackgroundTakesTheSpriteHeightAndChecksTheWidthGrid) {
    // A width of 125 is off the grid and gets logged, 120 is on it. The log is a warning and no
    // refusal: in both cases the height goes from 10 to the sprite's 48 and the width stays.
    struct Case {
        float width;
        bool logged;
    } cases[] = {{125, true}, {120, false}};
    for (auto& c : cases) {
        auto* o = Make({{"name", "Bg"}, {"components", {Rect({c.width, 10}), Styled("Engine.UI.Image", nlohmann::json::object()), Styled("HostFramework.BtnBgSelector", {{"nameType", "Btn"}})}}});
        Engine::LogCapture log;
        o->GetComponent<BtnBgSelector>()->fit(false);
        EXPECT_EQ(log.Count("Btn not fit"), c.logged ? 1u : 0u) << c.width;
        EXPECT_EQ(RectOf(o)->sizeDelta, glm::vec2(c.width, 48)) << "sprite and height applied all the same";
        EXPECT_EQ(o->GetComponent<Engine::UI::Image>()->sprite->name(), "btn_bg");
    }
}

TEST_F(StyledTest, ProgressBarHidesItsCaptionAndNeverShowsItAgain) {
    // The description gives the bar no references to its parts, so the child names and their
    // nesting are what it has to find them by. Renaming "Background", "Fill Area/Fill" or
    // "ProgressText" here would break the fit.
    auto bar = [&](const char* style, bool captionActive) {
        return Make({{"name", "Bar"},
                     {"components", {Rect({300, 5}), Styled("HostFramework.CommonProgress", {{"nameType", style}})}},
                     {"children", {{{"name", "Background"}, {"components", {Rect({1, 1}), Styled("Engine.UI.Image", nlohmann::json::object())}}},
                                   {{"name", "Fill Area"}, {"components", {Rect({1, 1})}},
                                    {"children", {{{"name", "Fill"}, {"components", {Rect({1, 1}), Styled("Engine.UI.Image", nlohmann::json::object())}}}}}},
                                   CaptionObject("ProgressText", captionActive)}}});
    };
    auto* shown = bar("BarNoText", true);
    auto* hidden = bar("BarNoText", false);
    rt_.Step(0.01);  // first frame fits
    EXPECT_FALSE(shown->Find("ProgressText")->activeSelf());
    EXPECT_FALSE(hidden->Find("ProgressText")->activeSelf());
    // The width stays at 300 and the height comes from the 200 x 16 background sprite.
    EXPECT_EQ(RectOf(shown)->sizeDelta, glm::vec2(300, 16));
    EXPECT_EQ(shown->Find("Fill Area/Fill")->GetComponent<Engine::UI::Image>()->sprite->name(), "bar_fill");
    EXPECT_EQ(shown->Find("Background")->GetComponent<Engine::UI::Image>()->sprite->name(), "bar_bg");

    auto* p = shown->GetComponent<CommonProgress>();
    // The new style has a text, yet a fit leaves the inactive caption inactive. It still passes
    // the text style on, so whoever shows the caption later finds it with the right style name.
    p->nameType = "Bar";
    p->fit(false);
    EXPECT_FALSE(shown->Find("ProgressText")->activeSelf());
    EXPECT_EQ(shown->Find("ProgressText")->GetComponent<CommonText>()->nameType, "Plain");
}

TEST_F(StyledTest, HeroIconHandsOutNamesAndFitsItsChildrenOnlyWhenForced) {
    auto* icon = MakeHero();
    auto* hero = icon->GetComponent<HeroIcon>();
    hero->fit(false);
    EXPECT_EQ(RectOf(icon)->sizeDelta, glm::vec2(80, 80));
    EXPECT_EQ(icon->Find("Scale")->GetComponent<IconScaleContainer>()->nameType, "IconSizeXL");
    EXPECT_EQ(icon->Find("Scale")->localScale, glm::vec3(1.f)) << "not fitted";
    EXPECT_EQ(icon->Find("Frame")->GetComponent<BaseIcon>()->iconStr, "IconSizeXL");
    EXPECT_EQ(icon->Find("Frame")->GetComponent<BaseIcon>()->nameType, "Frame");
    EXPECT_EQ(RectOf(icon->Find("Frame"))->sizeDelta, glm::vec2(1, 1));
    EXPECT_EQ(icon->Find("Level")->GetComponent<Engine::UI::Text>()->fontSize, 14);
    EXPECT_EQ(RectOf(icon->Find("Level"))->anchoredPosition, glm::vec2(5, -5)) << "positions are set always";
    EXPECT_EQ(RectOf(icon->Find("TL"))->anchoredPosition, glm::vec2(-30, 30));
    EXPECT_EQ(RectOf(icon->Find("Img"))->sizeDelta, glm::vec2(70, 70));

    hero->ForceFit();
    EXPECT_EQ(icon->Find("Scale")->localScale, glm::vec3(0.8f));
    EXPECT_EQ(RectOf(icon->Find("Unscale"))->sizeDelta, glm::vec2(80, 80));
    EXPECT_EQ(RectOf(icon->Find("Frame"))->sizeDelta, glm::vec2(90, 90));
    EXPECT_EQ(icon->Find("Level")->GetComponent<Engine::UI::Text>()->fontSize, 10);
}

// The item and user icons as the scripts drive them: `fit(false)` hands out the style names and
// sets sizes and positions; `ForceFit` also styles the children at once.
TEST_F(StyledTest, ScriptsStyleItemAndUserIconsAndForceTheirChildren) {
    AliasFrameSprites();
    auto scale = [] { return nlohmann::json{{"name", "Scale"}, {"components", {Rect({100, 100}), Styled("HostFramework.IconScaleContainer", nlohmann::json::object())}}}; };
    auto unscale = [] { return nlohmann::json{{"name", "Unscale"}, {"components", {Rect({1, 1}), Styled("HostFramework.IconUnscaleContainer", nlohmann::json::object())}}}; };
    auto* item = Make({{"name", "Item"},
                       {"components", {Rect({10, 10}), Styled("HostFramework.ItemIcon", {{"scaleGo", {{"ref", "Scale"}}}, {"unscaleGo", {{"ref", "Unscale"}}},
                                                                                        {"numText", {{"ref", "Num"}}}, {"levelText", {{"ref", "Level"}}},
                                                                                        {"BaseIcon", {{"ref", "Frame"}}}, {"TopLeftGo", {{"ref", "TL"}}},
                                                                                        {"TopRightGo", {{"ref", "TR"}}}})}},
                       {"children", {scale(), unscale(), CaptionObject("Num"), CaptionObject("Level"),
                                     {{"name", "Frame"}, {"components", {Rect({1, 1}), Styled("HostFramework.BaseIcon", {{"nameType", "Frame"}, {"ShadowImg", {{"ref", "Frame/S"}}}})}},
                                      {"children", {ImageObject("S")}}},
                                     {{"name", "TL"}, {"components", {Rect({1, 1})}}},
                                     {{"name", "TR"}, {"components", {Rect({1, 1})}}}}}});
    auto* user = Make({{"name", "User"},
                       {"components", {Rect({10, 10}), Styled("HostFramework.UserIcon", {{"scaleGo", {{"ref", "Scale"}}}, {"unscaleGo", {{"ref", "Unscale"}}},
                                                                                        {"levelBg", {{"ref", "Badge"}}}})}},
                       {"children", {scale(), unscale(), {{"name", "Badge"}, {"components", {Rect({1, 1})}}}}}});
    Lua::SearchPaths::Clear();
    Lua::State state;
    state.BindClasses();
    state.SetGlobal("item", item->GetComponent<ItemIcon>());
    state.SetGlobal("user", user->GetComponent<UserIcon>());
    auto text = [&](const char* child) { return item->Find(child)->GetComponent<Engine::UI::Text>(); };

    state.DoString("item.nameType = 'IconSizeXL'; item:fit(false); user.nameType = 'IconSizeXL'; user:fit(false)");
    for (SceneObject* icon : {item, user}) {
        SCOPED_TRACE(icon->name());
        EXPECT_EQ(RectOf(icon)->sizeDelta, glm::vec2(80, 80));
        EXPECT_EQ(icon->Find("Scale")->GetComponent<IconScaleContainer>()->nameType, "IconSizeXL");
        EXPECT_EQ(icon->Find("Unscale")->GetComponent<IconUnscaleContainer>()->nameType, "IconSizeXL");
        EXPECT_EQ(icon->Find("Scale")->localScale, glm::vec3(1.f)) << "not fitted";
        EXPECT_EQ(RectOf(icon->Find("Unscale"))->sizeDelta, glm::vec2(1, 1)) << "not fitted";
    }
    EXPECT_EQ(item->Find("Num")->GetComponent<CommonText>()->nameType, "Plain");
    EXPECT_EQ(item->Find("Num")->GetComponent<CommonText>()->fontSizeNameType, "Big");
    EXPECT_EQ(text("Num")->fontSize, 14);
    EXPECT_EQ(RectOf(item->Find("Num"))->anchoredPosition, glm::vec2(20, -25));
    EXPECT_EQ(RectOf(item->Find("Level"))->anchoredPosition, glm::vec2(5, -5));
    EXPECT_EQ(item->Find("Frame")->GetComponent<BaseIcon>()->iconStr, "IconSizeXL");
    EXPECT_FALSE(SpriteOf(item->Find("Frame/S"))) << "the frame is not fitted";
    EXPECT_EQ(RectOf(item->Find("TL"))->anchoredPosition, glm::vec2(-30, 30));
    EXPECT_EQ(RectOf(item->Find("TR"))->anchoredPosition, glm::vec2(30, 30));
    EXPECT_EQ(RectOf(user->Find("Badge"))->anchoredPosition, glm::vec2(5, -5));

    state.DoString("item:ForceFit(); user:ForceFit()");
    for (SceneObject* icon : {item, user}) {
        SCOPED_TRACE(icon->name());
        EXPECT_EQ(icon->Find("Scale")->localScale, glm::vec3(0.8f));
        EXPECT_EQ(RectOf(icon->Find("Unscale"))->sizeDelta, glm::vec2(80, 80));
    }
    EXPECT_EQ(text("Num")->fontSize, 40);
    EXPECT_EQ(text("Level")->fontSize, 10);
    EXPECT_EQ(RectOf(item->Find("Frame"))->sizeDelta, glm::vec2(90, 90));
    ASSERT_TRUE(SpriteOf(item->Find("Frame/S")));
    EXPECT_EQ(SpriteOf(item->Find("Frame/S"))->name(), "icon_img_bg_XL");
    EXPECT_EQ(RectOf(item->Find("Frame/S"))->sizeDelta, glm::vec2(96, 92));
}

TEST_F(StyledTest, BaseIconUndoesItsParentsScaleAndNamesItsSprites) {
    // The wanted scale is 1 over the parent's in x and y: 1 / 0.5 = 2 and 1 / 0.25 = 4. The z axis
    // is left at 1 even under a parent scaled by 3 there. With no parent there is nothing to undo.
    struct Case {
        bool parent;
        glm::vec3 parentScale;
        glm::vec3 want;
    } cases[] = {{true, {0.5f, 0.5f, 1.f}, {2.f, 2.f, 1.f}}, {true, {1.f, 0.25f, 3.f}, {1.f, 4.f, 1.f}}, {false, {}, {1.f, 1.f, 1.f}}};
    for (auto& c : cases) {
        SceneObject* parent = nullptr;
        if (c.parent) {
            parent = Make({{"name", "Holder"}, {"components", {Rect({1, 1})}}});
            parent->localScale = c.parentScale;
        }
        auto* o = Make({{"name", "Icon"},
                        {"components", {Rect({1, 1}), Styled("HostFramework.BaseIcon", {{"nameType", "Frame"}, {"frameImg", {{"ref", "F"}}},
                                                                                        {"ShadowImg", {{"ref", "S"}}}, {"StarBgImg", {{"ref", "B"}}}})}},
                        {"children", {{{"name", "F"}, {"components", {Rect({1, 1})}}},
                                      {{"name", "S"}, {"components", {Rect({1, 1}), Styled("Engine.UI.Image", nlohmann::json::object())}}},
                                      {{"name", "B"}, {"components", {Rect({1, 1}), Styled("Engine.UI.Image", nlohmann::json::object())}}}}}},
                       parent);
        Engine::LogCapture log;
        o->GetComponent<BaseIcon>()->fit(false);
        // "F" has no image and is still scaled, so the scaling does not depend on a sprite being
        // set.
        for (const char* child : {"F", "S", "B"}) EXPECT_EQ(o->Find(child)->localScale, c.want) << child;
        // The sprites of the default frame size; none ships here, so each is logged and skipped.
        EXPECT_TRUE(log.Contains("Assets/Zarvo/Res/UITextures/IconBase/icon_img_bg_XL.png"));
        EXPECT_TRUE(log.Contains("Assets/Zarvo/Res/UITextures/IconBase/icon_star_bg_XL.png"));
    }
}

// Re-styled through frame sizes: each size's shadow and star backgrounds are loaded and take their
// native size; a size that ships no sprites leaves both images without one.
TEST_F(StyledTest, BaseIconLoadsTheBackgroundsOfItsFrameSizeAtTheirNativeSize) {
    AliasFrameSprites();
    auto* o = Make({{"name", "Icon"},
                    {"components", {Rect({1, 1}), Styled("HostFramework.BaseIcon", {{"nameType", "Frame"}, {"ShadowImg", {{"ref", "S"}}},
                                                                                    {"StarBgImg", {{"ref", "B"}}}})}},
                    {"children", {ImageObject("S"), ImageObject("B")}}});
    auto* icon = o->GetComponent<BaseIcon>();
    struct Case {
        const char* iconStr;
        const char* shadow;  // nothing when no sprite is shown
        glm::vec2 shadowSize;
        const char* star;
        glm::vec2 starSize;
        size_t errors;
    } cases[] = {
        {"IconSizeXL", "icon_img_bg_XL", {96, 92}, "icon_star_bg_XL", {100, 40}, 0},
        {"MidIconSizeL", "icon_mid_img_bg_L", {60, 58}, "icon_mid_star_bg_L", {64, 20}, 0},
        {"IconSizeS", nullptr, {60, 58}, nullptr, {64, 20}, 2},  // sizes stay as they were
        {"IconSizeXL", "icon_img_bg_XL", {96, 92}, "icon_star_bg_XL", {100, 40}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.iconStr);
        icon->iconStr = c.iconStr;
        Engine::LogCapture log;
        icon->fit(false);
        EXPECT_EQ(log.Count("BaseIcon: no sprite"), c.errors);
        for (auto [child, name, size] : {std::tuple{"S", c.shadow, c.shadowSize}, std::tuple{"B", c.star, c.starSize}}) {
            const Engine::Sprite* sprite = SpriteOf(o->Find(child));
            if (name) {
                ASSERT_TRUE(sprite) << child;
                EXPECT_EQ(sprite->name(), name) << child;
            } else {
                EXPECT_FALSE(sprite) << child << " still shows " << sprite->name();
            }
            EXPECT_EQ(RectOf(o->Find(child))->sizeDelta, size) << child;
        }
    }
}

// Suffix is static and works on the string alone, so this test needs neither runtime nor bundles.
// "MidIconSizeL" loses "Mid", which sets the flag, then "IconSize", which leaves "L". An empty
// rest is valid, but a prefix cut short is not.
TEST(BaseIconSuffixTest, PrefixRules) {
    struct Case {
        const char* iconStr;
        bool ok;
        const char* suffix;
        bool mid;
    } cases[] = {{"IconSizeXL", true, "XL", false}, {"MidIconSizeL", true, "L", true}, {"IconSize", true, "", false},
                 {"IconSiz", false, "", false},     {"MidIcon", false, "", true}};
    for (auto& c : cases) {
        std::string suffix;
        bool mid = false;
        EXPECT_EQ(BaseIcon::Suffix(c.iconStr, suffix, mid), c.ok) << c.iconStr;
        // The flag is checked for failures as well: "MidIcon" is refused and still reports mid as
        // true, so a caller must go by the return value first.
        EXPECT_EQ(mid, c.mid) << c.iconStr;
        if (c.ok) {
            EXPECT_EQ(suffix, c.suffix) << c.iconStr;
        }
    }
}

// The scale is the table's width over the object's own, here 80 / 0. The fit must stop before that
// division, or the scale would become infinite.
TEST_F(StyledTest, ScaleContainerOfWidthZeroIsLoggedAndKeepsItsScale) {
    auto* o = Make({{"name", "Scale"}, {"components", {Rect({0, 10}), Styled("HostFramework.IconScaleContainer", {{"nameType", "IconSizeXL"}})}}});
    Engine::LogCapture log;
    o->GetComponent<IconScaleContainer>()->fit();
    EXPECT_EQ(log.Count("IconSizeXL not fit"), 1u);
    EXPECT_EQ(o->localScale, glm::vec3(1.f));
}

TEST_F(StyledTest, TextButtonFitsOnItsFirstFrameWithTheGuardsOfTheOthers) {
    // A known name styles both parts, giving the sprite's height of 48 and the "Big" font size of
    // 40. An empty name means no style is wanted and is passed over silently. An unknown name is
    // logged once. In the last two cases the height of 10 and the font size of 14 stay.
    struct Case {
        const char* name;
        size_t notFit;
        float height;
    } cases[] = {{"OkBtn", 0, 48}, {"", 0, 10}, {"Nope", 1, 10}};
    for (auto& c : cases) {
        auto* o = Make({{"name", "Button"},
                        {"components", {Rect({120, 10}), Styled("HostFramework.TextBtnHelper", {{"nameType", c.name}, {"bgGo", {{"ref", "Bg"}}}, {"textGo", {{"ref", "Caption"}}}})}},
                        {"children", {{{"name", "Bg"}, {"components", {Rect({120, 10}), Styled("Engine.UI.Image", nlohmann::json::object()), Styled("HostFramework.BtnBgSelector", nlohmann::json::object())}}},
                                      CaptionObject("Caption")}}});
        // The capture starts after the button is built and before the frame that fits it, so the
        // count covers the fit alone.
        Engine::LogCapture log;
        rt_.Step(0.01);
        EXPECT_EQ(log.Count(std::string(c.name) + " not fit"), c.notFit) << c.name;
        EXPECT_EQ(RectOf(o->Find("Bg"))->sizeDelta.y, c.height) << c.name;
        EXPECT_EQ(o->Find("Caption")->GetComponent<Engine::UI::Text>()->fontSize, c.height == 48 ? 40 : 14) << c.name;
        // Removes the button so that the next case's frame does not run it again.
        Engine::DestroyImmediate(o);
    }
}

TEST_F(StyledTest, AMissingTableIsOneErrorAtCreationAfterWhichTheFitsChangeAndSayNothing) {
    struct Case {
        const char* table;
        std::function<SceneObject*()> make;
        std::function<void(SceneObject*)> fit;
        const char* sized;  // the object whose size a fit would set
        std::function<bool(SceneObject*)> hasTable;
        size_t errors;  // one for each component of the table made
    } cases[] = {
        {"ResTextData", [&] { return MakeResText("Gold"); }, [](SceneObject* o) { o->GetComponent<ResText>()->fit(false); }, "Icon",
         [](SceneObject* o) { return o->GetComponent<ResText>()->getTypesList().has_value(); }, 1},
        {"IconSizeData", [&] { return MakeHero(); }, [](SceneObject* o) { o->GetComponent<HeroIcon>()->ForceFit(); }, "Unscale",
         [](SceneObject* o) { return o->GetComponent<HeroIcon>()->getTypesList().has_value(); }, 3},
        {"ListItemSizeData", [&] { return Make({{"name", "Item"}, {"components", {Rect({1, 1}), Styled("HostFramework.CommonListItem", {{"nameType", "Row"}})}}}); },
         [](SceneObject* o) { o->GetComponent<CommonListItem>()->fit(false); }, nullptr,
         [](SceneObject* o) { return o->GetComponent<CommonListItem>()->getTypesList().has_value(); }, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.table);
        Hide(c.table);
        Engine::LogCapture log;
        SceneObject* o = c.make();
        SceneObject* sized = c.sized ? o->Find(c.sized) : o;
        const glm::vec2 before = RectOf(sized)->sizeDelta;
        EXPECT_EQ(log.Count(std::string("style table ") + c.table + " missing"), c.errors);
        log.Clear();
        c.fit(o);
        EXPECT_EQ(log.Entries().size(), 0u) << "not asked for again";
        // Brought back, the table is there for new components; this one keeps none.
        Restore(c.table);
        c.fit(o);
        rt_.StepFrames(1);
        c.fit(o);
        EXPECT_EQ(log.Entries().size(), 0u);
        EXPECT_EQ(RectOf(sized)->sizeDelta, before);
        EXPECT_FALSE(c.hasTable(o));
        EXPECT_TRUE(c.hasTable(c.make()));
        ConfigDataUtil::ClearUICfg();
        rm_->Clear();
    }
}

TEST_F(StyledTest, ResTextSizesItsIconSpacesAColumnAndNamesItsText) {
    auto* o = MakeResText("Gold");
    auto* res = o->GetComponent<ResText>();
    auto* column = o->GetComponent<Engine::UI::VerticalLayoutGroup>();
    auto* icon = o->Find("Icon");
    auto* element = icon->GetComponent<Engine::UI::LayoutElement>();
    auto* amount = o->Find("Amount")->GetComponent<CommonText>();
    res->fit(false);
    EXPECT_EQ(column->spacing, 7.f);
    EXPECT_EQ(RectOf(icon)->sizeDelta, glm::vec2(40, 30));
    EXPECT_EQ(glm::vec2(element->preferredWidth, element->preferredHeight), glm::vec2(40, 30));
    EXPECT_EQ(amount->nameType, "Plain");
    EXPECT_EQ(amount->fontSizeNameType, "Small");
    EXPECT_EQ(o->Find("Amount")->GetComponent<Engine::UI::Text>()->fontSize, 14) << "named, not fitted";

    // A row style leaves the column's spacing alone.
    res->nameType = "GoldRow";
    res->fit(false);
    EXPECT_EQ(column->spacing, 7.f);
    EXPECT_EQ(RectOf(icon)->sizeDelta, glm::vec2(20, 20));
    EXPECT_EQ(glm::vec2(element->preferredWidth, element->preferredHeight), glm::vec2(20, 20));
    EXPECT_EQ(amount->nameType, "Full");
    EXPECT_EQ(amount->fontSizeNameType, "Big");

    // Without a name nothing changes; nothing runs it by itself while the game runs.
    res->nameType = "";
    res->fit(false);
    res->nameType = "Gold";
    rt_.StepFrames(2);
    EXPECT_EQ(RectOf(icon)->sizeDelta, glm::vec2(20, 20));
    EXPECT_EQ(amount->nameType, "Full");
}

TEST_F(StyledTest, WhileASceneIsEditedResTextRefitsOnEveryFrame) {
    rt_.app().isPlaying = false;
    auto* o = MakeResText("Gold");
    auto dump = Engine::UI::UiDump::Take();
    EXPECT_EQ(DumpedSize(dump, "Res/Icon"), glm::vec2(1, 1)) << "not fitted at creation";

    rt_.StepFrames(1);
    dump = Engine::UI::UiDump::Take();
    EXPECT_EQ(DumpedSize(dump, "Res/Icon"), glm::vec2(40, 30));
    EXPECT_EQ(TestSupport::DumpComponent(TestSupport::DumpObject(dump, "Res/Icon"), "Engine.UI.LayoutElement")["preferred"],
              nlohmann::ordered_json::parse("[40.0, 30.0]"));
    EXPECT_EQ(TestSupport::DumpComponent(TestSupport::DumpObject(dump, "Res"), "Engine.UI.VerticalLayoutGroup")["spacing"], 7.0);
    const auto amount = TestSupport::DumpObject(dump, "Res/Amount");
    EXPECT_EQ(TestSupport::DumpComponent(amount, "HostFramework.CommonText")["nameType"], "Plain");
    // The text styles itself once named, as texts do while a scene is edited.
    EXPECT_EQ(TestSupport::DumpComponent(amount, "Engine.UI.Text")["fontSize"], 10);

    o->GetComponent<ResText>()->nameType = "GoldRow";
    rt_.StepFrames(1);
    dump = Engine::UI::UiDump::Take();
    EXPECT_EQ(DumpedSize(dump, "Res/Icon"), glm::vec2(20, 20));
    EXPECT_EQ(TestSupport::DumpComponent(TestSupport::DumpObject(dump, "Res/Amount"), "Engine.UI.Text")["fontSize"], 40);

    rt_.app().isPlaying = true;
    o->GetComponent<ResText>()->nameType = "Gold";
    rt_.StepFrames(1);
    EXPECT_EQ(DumpedSize(Engine::UI::UiDump::Take(), "Res/Icon"), glm::vec2(20, 20)) << "no refit while the game runs";
}

TEST_F(StyledTest, AListItemTakesTheStyleHeightOnItsFirstFrameAlsoWhileEdited) {
    struct Case {
        bool playing;
        const char* name;
        float height;
        size_t notFit;
    } cases[] = {{true, "Row", 64, 0}, {false, "Row", 64, 0}, {true, "", 10, 0}, {true, "Nope", 10, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playing << " " << c.name);
        rt_.app().isPlaying = c.playing;
        auto* o = Make({{"name", "Item"}, {"components", {Rect({123, 10}), Styled("HostFramework.CommonListItem", {{"nameType", c.name}})}}});
        EXPECT_EQ(DumpedSize(Engine::UI::UiDump::Take(), "Item"), glm::vec2(123, 10)) << "waits for its first frame";
        Engine::LogCapture log;
        rt_.StepFrames(1);
        EXPECT_EQ(DumpedSize(Engine::UI::UiDump::Take(), "Item"), glm::vec2(123, c.height));
        EXPECT_EQ(log.Count(std::string(c.name) + " not fit"), c.notFit);
        // Later frames leave it alone, also while edited.
        RectOf(o)->sizeDelta = {123, 5};
        rt_.StepFrames(1);
        EXPECT_EQ(DumpedSize(Engine::UI::UiDump::Take(), "Item"), glm::vec2(123, 5));
        Engine::DestroyImmediate(o);
    }
}

TEST_F(StyledTest, WhileASceneIsEditedIconsFitAtCreationAndEveryFrameFromAFreshMap) {
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "edited");
        ConfigDataUtil::ClearUICfg();  // the edited table of the last case goes
        rt_.app().isPlaying = playing;
        auto* icon = MakeHero();
        auto* alone = Make({{"name", "Alone"}, {"components", {Rect({1, 1}), Styled("HostFramework.IconUnscaleContainer", {{"nameType", "IconSizeXL"}})}}});
        auto dump = Engine::UI::UiDump::Take();
        EXPECT_EQ(DumpedSize(dump, "Hero"), playing ? glm::vec2(10, 10) : glm::vec2(80, 80)) << "at creation";
        EXPECT_EQ(DumpedSize(dump, "Alone"), playing ? glm::vec2(1, 1) : glm::vec2(80, 80)) << "at creation";

        rt_.StepFrames(1);
        dump = Engine::UI::UiDump::Take();
        EXPECT_EQ(DumpedSize(dump, "Hero/Unscale"), playing ? glm::vec2(1, 1) : glm::vec2(80, 80));
        EXPECT_EQ(DumpedSize(dump, "Hero/Img"), playing ? glm::vec2(1, 1) : glm::vec2(70, 70));
        const auto level = TestSupport::DumpObject(dump, "Hero/Level");
        EXPECT_EQ(TestSupport::DumpComponent(level, "HostFramework.CommonText")["nameType"], playing ? "" : "Plain");
        EXPECT_EQ(TestSupport::DumpComponent(level, "Engine.UI.Text")["fontSize"], playing ? 14 : 10);
        EXPECT_EQ(icon->Find("Scale")->localScale, glm::vec3(playing ? 1.f : 0.8f));

        // An edited table shows on the next frame: the icon builds the map anew, so a new first
        // record of the name wins.
        auto* table = ConfigDataUtil::GetBaseIconSizeData();
        auto smaller = std::make_shared<IconSizeType>(*table->GetDataByValue("IconSizeXL"));
        smaller->iconSize = {60, 60};
        smaller->iconImgSize = {50, 50};
        table->types.insert(table->types.begin(), smaller);
        rt_.StepFrames(1);
        dump = Engine::UI::UiDump::Take();
        EXPECT_EQ(DumpedSize(dump, "Hero"), playing ? glm::vec2(10, 10) : glm::vec2(60, 60));
        EXPECT_EQ(DumpedSize(dump, "Hero/Img"), playing ? glm::vec2(1, 1) : glm::vec2(50, 50));
        EXPECT_EQ(DumpedSize(dump, "Alone"), playing ? glm::vec2(1, 1) : glm::vec2(60, 60));
        Engine::DestroyImmediate(icon);
        Engine::DestroyImmediate(alone);
    }
}

TEST_F(StyledTest, WhileASceneIsEditedAFrameFitsAtCreationAndEveryFrameFromAFreshMap) {
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "edited");
        ConfigDataUtil::ClearUICfg();  // the edited table of the last case goes
        rt_.app().isPlaying = playing;
        auto* o = Make({{"name", "Frame"},
                        {"components", {Rect({1, 1}), Styled("HostFramework.BaseIcon", {{"nameType", "Frame"}, {"iconStr", ""}, {"iconImg", {{"ref", "Img"}}}})}},
                        {"children", {{{"name", "Img"}, {"components", {Rect({1, 1})}}}}}});
        auto dump = Engine::UI::UiDump::Take();
        EXPECT_EQ(DumpedSize(dump, "Frame"), playing ? glm::vec2(1, 1) : glm::vec2(90, 90)) << "at creation";
        EXPECT_EQ(DumpedSize(dump, "Frame/Img"), playing ? glm::vec2(1, 1) : glm::vec2(72, 72)) << "at creation";

        auto* table = ConfigDataUtil::GetBaseIconData();
        auto smaller = std::make_shared<BaseIconType>(*table->GetDataByValue("Frame"));
        smaller->frameSize = {50, 50};
        smaller->iconSize = {40, 40};
        table->types.insert(table->types.begin(), smaller);
        rt_.StepFrames(1);
        dump = Engine::UI::UiDump::Take();
        EXPECT_EQ(DumpedSize(dump, "Frame"), playing ? glm::vec2(1, 1) : glm::vec2(50, 50));
        EXPECT_EQ(DumpedSize(dump, "Frame/Img"), playing ? glm::vec2(1, 1) : glm::vec2(40, 40));
        Engine::DestroyImmediate(o);
    }
}

// The cost, resource and icon buttons style themselves on their first frame: the background from
// its button style, the price or resource block fitted from its own style, the caption fitted, the
// row spaced, the icon at its sprite's size.
TEST_F(StyledTest, CostResourceAndIconButtonsFitOnTheirFirstFrame) {
    auto res = [] {
        return nlohmann::json{{"name", "Res"},
                              {"components", {Rect({1, 1}), Styled("Engine.UI.VerticalLayoutGroup", nlohmann::json::object()),
                                              Styled("HostFramework.ResText", {{"resGo", {{"ref", "Res/Coin"}}}, {"textGo", {{"ref", "Res/Amount"}}}})}},
                              {"children", {{{"name", "Coin"}, {"components", {Rect({1, 1}), Styled("Engine.UI.LayoutElement", nlohmann::json::object())}}},
                                            CaptionObject("Amount")}}};
    };
    auto bg = [] {
        return nlohmann::json{{"name", "Bg"}, {"components", {Rect({120, 10}), Styled("Engine.UI.Image", nlohmann::json::object()), Styled("HostFramework.BtnBgSelector", nlohmann::json::object())}}};
    };
    auto* cost = Make({{"name", "Cost"},
                       {"components", {Rect({120, 10}), Styled("HostFramework.TextCostBtnHelper", {{"nameType", "BuyBtn"}, {"bgGo", {{"ref", "Bg"}}}, {"resGo", {{"ref", "Res"}}}})}},
                       {"children", {bg(), res()}}});
    auto* withRes = Make({{"name", "WithRes"},
                          {"components", {Rect({120, 10}), Styled("Engine.UI.HorizontalLayoutGroup", nlohmann::json::object()),
                                          Styled("HostFramework.TextResBtnHelper", {{"nameType", "ResBtn"}, {"bgGo", {{"ref", "Bg"}}}, {"textGo", {{"ref", "Caption"}}},
                                                                                    {"resTextGo", {{"ref", "Res"}}}, {"container", {{"ref", ""}}}})}},
                          {"children", {bg(), res(), CaptionObject("Caption")}}});
    auto* iconBtn = Make({{"name", "IconBtn"},
                          {"components", {Rect({120, 10}), Styled("HostFramework.IconBtnHelper", {{"nameType", "BuyBtn"}, {"bgGo", {{"ref", "Bg"}}}, {"btnIconGo", {{"ref", "Icon"}}}})}},
                          {"children", {bg(), {{"name", "Icon"}, {"components", {Rect({1, 1}), Styled("Engine.UI.Image", {{"sprite", {{"asset", "Res/UITextures/Common"}, {"name", "bar_fill"}}}})}}}}}});
    Engine::LogCapture log;
    rt_.Step(0.01);
    EXPECT_FALSE(log.Contains("not fit"));
    for (SceneObject* button : {cost, withRes, iconBtn}) {
        SCOPED_TRACE(button->name());
        EXPECT_EQ(button->Find("Bg")->GetComponent<BtnBgSelector>()->nameType, "Btn");
        EXPECT_EQ(RectOf(button->Find("Bg"))->sizeDelta, glm::vec2(120, 48));
        EXPECT_EQ(SpriteOf(button->Find("Bg"))->name(), "btn_bg");
    }
    for (SceneObject* button : {cost, withRes}) {
        SCOPED_TRACE(button->name());
        EXPECT_EQ(button->Find("Res")->GetComponent<ResText>()->nameType, "Price");
        EXPECT_EQ(RectOf(button->Find("Res/Coin"))->sizeDelta, glm::vec2(24, 22));
        auto* e = button->Find("Res/Coin")->GetComponent<Engine::UI::LayoutElement>();
        EXPECT_EQ(glm::vec2(e->preferredWidth, e->preferredHeight), glm::vec2(24, 22));
        EXPECT_EQ(button->Find("Res")->GetComponent<Engine::UI::VerticalLayoutGroup>()->spacing, 6);
        EXPECT_EQ(button->Find("Res/Amount")->GetComponent<CommonText>()->nameType, "Plain");
    }
    EXPECT_EQ(withRes->GetComponent<Engine::UI::HorizontalLayoutGroup>()->spacing, 7);
    EXPECT_EQ(withRes->Find("Caption")->GetComponent<Engine::UI::Text>()->fontSize, 40);
    EXPECT_EQ(RectOf(iconBtn->Find("Icon"))->sizeDelta, glm::vec2(190, 12));
}

// One layout and its expected result. The offsets may be fewer than the items, and an item without
// one is placed as if it were zero. The last field is the size expected for the box itself.
struct LinearCase {
    const char* name;
    bool horizontal;
    glm::vec2 spacing;
    std::vector<glm::vec2> sizes;
    std::vector<glm::vec2> offsets;
    std::vector<glm::vec2> positions;
    glm::vec2 size;
};

// Uses a bare runtime instead of the style fixture, because the layout takes its settings from cfg
// and needs no tables or bundles.
class LinearLayoutTest : public ::testing::TestWithParam<LinearCase> {
protected:
    Engine::Runtime rt_;
};

TEST_P(LinearLayoutTest, RowsAndColumnsByPreferredSize) {
    const LinearCase& c = GetParam();
    auto* box = SceneObject::Create("Box");
    auto* layout = box->AddComponent<LinearlayoutContainer>();
    layout->cfg.isHorizontal = c.horizontal;
    layout->cfg.spacing = c.spacing;
    layout->cfg.offsets = c.offsets;
    for (auto size : c.sizes) {
        auto* o = SceneObject::Create("Item");
        o->SetParent(box);
        // The layout measures items by these preferred sizes. The items' own rectangles are not
        // set here, so they cannot be the source of the expected numbers.
        auto* e = o->AddComponent<Engine::UI::LayoutElement>();
        e->preferredWidth = size.x;
        e->preferredHeight = size.y;
        layout->objects.emplace_back(o);
    }
    layout->fit();
    for (size_t i = 0; i < c.positions.size(); ++i) EXPECT_EQ(RectOf(layout->objects[i].get())->anchoredPosition, c.positions[i]) << c.name << " " << i;
    EXPECT_EQ(RectOf(box)->sizeDelta, c.size) << c.name;
    // The test adds no layout element to the box, so the fit has to create it. Carrying the total
    // as the preferred size lets the box serve as an item in another layout.
    auto* e = box->GetComponent<Engine::UI::LayoutElement>();
    ASSERT_TRUE(e);
    EXPECT_EQ(glm::vec2(e->preferredWidth, e->preferredHeight), c.size) << c.name;
}

// In the row, x runs 0, 10 + 5 = 15, 15 + 20 + 5 = 40, the width is 60 + 2 * 5 = 70 and the height
// is the tallest item's 9. The column grows downwards, so its second item sits at -(10 + 4) = -14
// and the height is 10 + 4 + 20 = 34. An offset moves its own item and neither the later ones nor
// the total. With no items the size is 0, so no spacing is counted.
INSTANTIATE_TEST_SUITE_P(Cases, LinearLayoutTest,
                         ::testing::Values(LinearCase{"row", true, {5, 0}, {{10, 4}, {20, 9}, {30, 2}}, {{0, 0}, {0, 3}}, {{0, 0}, {15, 3}, {40, 0}}, {70, 9}},
                                           LinearCase{"column", false, {0, 4}, {{10, 10}, {12, 20}}, {{2, 0}}, {{2, 0}, {0, -14}}, {12, 34}},
                                           LinearCase{"empty", true, {5, 5}, {}, {}, {}, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
