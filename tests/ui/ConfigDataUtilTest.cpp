#include <gtest/gtest.h>

#include "ui/StyleFixture.h"

namespace StyleTest {
namespace {

TEST(ConfigDataUtilPathTest, PathsOfTables) {
    struct Case {
        const char* file;
        bool absolute;
        const char* path;
    } cases[] = {
        {"TextData", false, "Res/Config/TextData.asset"},
        {"TextData.asset", false, "Res/Config/TextData.asset"},
        {"TextData.ASSET", false, "Res/Config/TextData.ASSET.asset"},  // the test is case-sensitive
        {"TextData", true, "Assets/Zarvo/Res/Config/TextData.asset"},
    };
    // The suffix is added unless the name already ends in exactly ".asset", so "TextData.ASSET"
    // gets a second one.
    for (auto& c : cases) EXPECT_EQ(ConfigDataUtil::getDataPath(c.file, c.absolute), c.path) << c.file;
}

TEST(BaseCfgDataTest, FirstRecordOfANameWinsAndTheMapStaysUntilRebuilt) {
    ColorData table("ColorData");
    table.Read(nlohmann::json::parse(kColorData));
    ASSERT_EQ(table.types.size(), 5u);
    EXPECT_FALSE(table.dict);
    auto red = table.GetDataByValue("Red");  // builds the map first
    ASSERT_TRUE(red);
    EXPECT_TRUE(table.dict);
    EXPECT_EQ(red->color, (Engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(table.dict->size(), 4u);
    EXPECT_FALSE(table.GetDataByValue("Missing"));

    auto blue = std::make_shared<ColorType>();
    blue->name = "Blue";
    table.types.insert(table.types.begin(), blue);
    table.types.erase(table.types.begin() + 1);  // "White" leaves the list
    EXPECT_FALSE(table.GetDataByValue("Blue"));
    EXPECT_TRUE(table.GetDataByValue("White"));
    table.InitDic();
    EXPECT_EQ(table.GetDataByValue("Blue"), blue);
    EXPECT_FALSE(table.GetDataByValue("White"));

    EXPECT_THROW(table.Read(nlohmann::json::parse(R"({"types": 3})")), std::invalid_argument);
}

TEST_F(StyleFixture, TablesLoadOnceThroughTheResourceFacade) {
    TextData* text = ConfigDataUtil::GetBaseTextData();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->dict);  // built right after loading
    ASSERT_TRUE(text->GetDataByValue("Full"));
    EXPECT_TRUE(text->GetDataByValue("Full")->hasGradient);
    EXPECT_EQ(text->GetDataByValue("Full")->outlineEffectDistance, glm::vec2(3, 4));

    FontSizeData* sizes = ConfigDataUtil::GetFontSizeData();
    ASSERT_TRUE(sizes);
    EXPECT_FALSE(sizes->dict);  // built by its first lookup
    EXPECT_EQ(sizes->GetDataByValue("Big")->fontSize, 40);

    // Cached: the bundle file going away changes nothing for the next call.
    Hide("TextData");
    EXPECT_EQ(ConfigDataUtil::GetBaseTextData(), text);

    // The font a record names lives in another bundle and loads when first used.
    auto* font = text->GetDataByValue("Full")->font.get();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "Test");
    EXPECT_EQ(font->size(), 20);
}

TEST_F(StyleFixture, AMissingTableIsOneErrorAndALaterCallLoadsIt) {
    struct Case {
        const char* table;
        std::function<void*()> get;
        bool logs;
    } cases[] = {
        {"TextData", [] { return static_cast<void*>(ConfigDataUtil::GetBaseTextData()); }, true},
        {"ColorData", [] { return static_cast<void*>(ConfigDataUtil::GetBaseColorData()); }, true},
        {"FontSizeData", [] { return static_cast<void*>(ConfigDataUtil::GetFontSizeData()); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.table);
        Hide(c.table);
        {
            Engine::LogCapture log;
            EXPECT_EQ(c.get(), nullptr);
            // Only the text and colour tables report their absence with this message. A missing
            // font size table just returns null.
            EXPECT_EQ(log.Count(std::string("style table ") + c.table + " missing"), c.logs ? 1u : 0u);
        }
        // The failed call must not be remembered, or the table would stay null after its file is
        // back.
        Restore(c.table);
        EXPECT_NE(c.get(), nullptr);
    }
    // A table asset of another kind is missing too.
    EXPECT_FALSE(ConfigDataUtil::LoadAssetT<ColorData>("TextData"));
}

}  // namespace
}  // namespace StyleTest
