#include <gtest/gtest.h>

#include "engine/BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"

using namespace Engine;
using BundleTest::kExt;

// Listing both A and a is a duplicate: bundle files get lower-case names, as UI becomes ui in the
// next test, so the two would share one file.
TEST(BundlePack, RefusesBadDescriptions) {
    struct Case {
        const char* what;
        const char* description;
    } cases[] = {
        {"not JSON", "{"},
        {"no bundle list", R"({"root": "R"})"},
        {"unlisted dependency", R"({"bundles": [{"path": "A", "dependencies": ["Z"]}]})"},
        {"missing folder", R"({"bundles": [{"path": "Nowhere"}]})"},
        {"listed twice", R"({"bundles": [{"path": "A"}, {"path": "a"}]})"},
        {"leaves the output", R"({"bundles": [{"path": "../A"}]})"},
        {"absolute", R"({"bundles": [{"path": "A"}, {"path": "/A"}]})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        BundleTest::TempDir src, out;
        BundleTest::WriteFile(src.path() / "bundles.json", c.description);
        // Folder A is real and holds a packable file, so a refusal comes from the description and
        // not from A being missing or empty.
        BundleTest::WriteFile(src.path() / "A/x.txt", "x");
        EXPECT_NE(BundleTest::Pack(src.path(), out.path()), 0);
    }
    BundleTest::TempDir empty, out;
    EXPECT_NE(BundleTest::Pack(empty.path(), out.path()), 0);  // no description
}

TEST(BundlePack, NestedBundleFoldersAreLeftToTheirOwnBundle) {
    BundleTest::TempDir src, out;
    BundleTest::WriteFile(src.path() / "bundles.json",
                          R"({"bundles": [{"path": "UI"}, {"path": "UI/Shop", "dependencies": ["ui"]}]})");
    BundleTest::WriteFile(src.path() / "UI/b.txt", "b");
    BundleTest::WriteFile(src.path() / "UI/Deep/a.txt", "a");
    BundleTest::WriteFile(src.path() / "UI/Shop/shop.txt", "shop");
    ASSERT_EQ(BundleTest::Pack(src.path(), out.path()), 0);

    auto ui = AssetBundle::LoadFromFile(BundleTest::In(out, ("ui" + kExt)));
    auto shop = AssetBundle::LoadFromFile(BundleTest::In(out, ("ui/shop" + kExt)));
    ASSERT_TRUE(ui && shop);
    // The walk of UI goes down into Deep but stops at Shop, which has its own entry. Names keep
    // the case of the sources, and Deep comes before b.txt since capitals sort first in byte
    // order.
    EXPECT_EQ(ui->GetAllAssetNames(), (std::vector<std::string>{"UI/Deep/a.txt", "UI/b.txt"}));
    EXPECT_EQ(shop->GetAllAssetNames(), (std::vector<std::string>{"UI/Shop/shop.txt"}));
    auto data = AssetBundle::LoadFromFile(BundleTest::In(out, "data"));
    ASSERT_TRUE(data);
    auto m = data->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(m);
    // The description wrote the dependency as ui, without an extension; the manifest gives the
    // full bundle file name.
    EXPECT_EQ(m->GetDirectDependencies("ui/shop" + kExt), (std::vector<std::string>{"ui" + kExt}));
}

TEST(BundlePack, RefusesDataAssetsAndFontsTheShellCannotRead) {
    struct Case {
        const char* file;
        const char* content;
        bool packs;
    } cases[] = {
        {"A/Style.asset", R"({"type": "HostFramework.ColorData", "types": [{"name": "Red", "color": [1, 0, 0]}]})", true},
        {"A/Style.asset", R"({"type": "HostFramework.ColorData", "types": {}})", false},
        {"A/Style.asset", R"({"type": "HostFramework.ColorData", "types": [{"name": "Red", "color": [1]}]})", false},
        {"A/Other.asset", R"({"type": "Elsewhere.Kind"})", true},  // a kind the shell does not know is not its to check
        {"A/Title.font", R"({"size": 20, "advances": {"A": 12}})", true},
        {"A/Title.font", R"({"size": 0})", false},
        {"A/Title.ttf", "not a font", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.content);
        BundleTest::TempDir src, out;
        BundleTest::WriteFile(src.path() / "bundles.json", R"({"bundles": [{"path": "A"}]})");
        BundleTest::WriteFile(src.path() / c.file, c.content);
        EXPECT_EQ(BundleTest::Pack(src.path(), out.path()) == 0, c.packs);
    }
}
