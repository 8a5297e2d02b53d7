#include "resources/ResourceFixture.h"

#include "app/AppFacade.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/render/Overlay.h"
#include "resources/ResourceUtils.h"
#include "resources/ResourceView.h"

using namespace ResourceTest;

namespace {
const std::string kCover = "ui/cover" + kExt;
fs::path AliasFile(const BundleTest::TempDir& dir) { return dir / "persist/data/Lua/App/Config/ResourceConfig.json"; }
}  // namespace

TEST_F(ResourceFixture, PathsAreLowerCasedWithTheExtensionAndTheDefaultTypeIsATemplate) {
    struct Case {
        std::string in, out;
    } cases[] = {{"UI/Cover", kCover}, {"data", "data"}, {"DATA", "data"}, {"UI/COVER" + kExt, kCover},
                 {"Ünï/Cover", "ünï/cover" + kExt}};
    // The manifest bundle "data" gets no extension, a name that already ends in it does not get a
    // second one, and letters outside ASCII are lowered too.
    for (auto& c : cases) EXPECT_EQ(ResourceManager::GetRealPath(c.in), c.out) << c.in;

    auto tpl = rm_->LoadAsset("UI/Cover", "Cover");
    ASSERT_TRUE(tpl.As<Engine::Template>());
    EXPECT_TRUE(Cached(kCover));
    EXPECT_FALSE(rm_->LoadAsset("Config", "Style"));  // a data asset is no template
    EXPECT_TRUE(rm_->LoadAsset("Config", "Style", &Engine::DataAsset::StaticAssetType()));

    auto h = rm_->LoadAssetAsync("UI/Cover", "cover");
    Frames(2);
    EXPECT_TRUE(h->resource().As<Engine::Template>());
}

TEST_F(ResourceFixture, AliasTableMapsNamesAndABrokenTableReadsAsEmpty) {
    const std::string icon = "Assets/Zarvo/Res/Common/Icons/icon_a.png";
    BundleTest::WriteFile(AliasFile(dir_), R"({")" + icon + R"(": "Common", "odd": 3})");
    rm_->Initialize("data");
    EXPECT_EQ(rm_->GetAssetPath(icon), "Common");
    EXPECT_EQ(rm_->GetAssetPath("other"), "other");
    // One value of the wrong type does not spoil the table: the other names still map, and the
    // error comes only when this name is looked up.
    EXPECT_THROW(rm_->GetAssetPath("odd"), Engine::InvalidCast);

    // LazyLoadAsset is static and finds the manager through the facade, so it has to be registered
    // under this name first.
    HostFramework::AppFacade::Instance().AddManager("ResourceManager", rm_);
    auto sprite = ResourceManager::LazyLoadAsset<Engine::Sprite>(icon);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width(), 4);
    EXPECT_FALSE(ResourceManager::LazyLoadAsset<Engine::Sprite>("icon_a"));  // no alias: "icon_a" is no bundle

    // A table a patch broke is logged and read as empty; the boot goes on.
    BundleTest::WriteFile(AliasFile(dir_), "{\"a\": ");
    Engine::LogCapture log;
    EXPECT_NO_THROW(rm_->Initialize("data"));
    EXPECT_TRUE(log.Contains("ResourceConfig.json is not a JSON object"));
    // The broken table replaces the earlier one instead of leaving it in force, so the icon maps
    // to itself again.
    EXPECT_EQ(rm_->GetAssetPath(icon), icon);
    EXPECT_TRUE(BundleManager::manifest);
    // The Common bundle from the sprite load is gone, since Initialize starts from an empty cache.
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data"}));

    // Without a file the table read before stays.
    BundleTest::WriteFile(AliasFile(dir_), R"({"x": "Common"})");
    rm_->Initialize("data");
    fs::remove(AliasFile(dir_));
    rm_->Initialize("data");
    EXPECT_EQ(rm_->GetAssetPath("x"), "Common");
}

TEST_F(ResourceFixture, HotUpdateBundlesShadowPackagedOnesAndTheSecondFolderComesFirst) {
    const char* desc = R"({"root": "Assets/Zarvo/Res", "bundles": [{"path": "Common"}]})";
    // Loads the asset again at each call, so the text shows which copy of the bundle is in use at
    // that moment.
    auto shared = [&] {
        auto t = rm_->LoadAsset("Common", "Shared", &Engine::TextAsset::StaticAssetType()).As<Engine::TextAsset>();
        return t ? t->text() : std::string("<none>");
    };
    EXPECT_EQ(shared(), "shared text");

    PackTree(dir_ / "persist/data/data", desc, {{"Assets/Zarvo/Res/Common/Shared.txt", "patched"}});
    // Without this call the common bundle cached by the first load would go on serving the
    // packaged text.
    rm_->Initialize("data");
    EXPECT_EQ(shared(), "patched");

    PackTree(dir_ / "persist/.upd_second/data", desc, {{"Assets/Zarvo/Res/Common/Shared.txt", "second"}});
    rm_->Initialize("data");
    EXPECT_EQ(shared(), "second");
}

TEST_F(ResourceFixture, ScenesLoadByPathFromTheirOwnBundleOrFromTheSharedOne) {
    rm_->LoadScene("Levels/Castle", false);
    EXPECT_TRUE(Cached("levels/castle" + kExt));
    EXPECT_TRUE(rt_.FindObject("CastleRoot"));

    // The second argument asks for an additive load, so the new Castle joins the first one.
    rm_->LoadScene("Levels/Castle", true);
    EXPECT_EQ(ScenesNamed("Castle"), 2);
    rm_->LoadScene("Levels/Castle", false);
    // The single load replaces both earlier scenes; the count is taken after a step, when they are
    // gone.
    Frames(1);
    EXPECT_EQ(ScenesNamed("Castle"), 1);

    auto h = rm_->LoadSceneAsync("Battle", true);
    Frames(4);
    // A held scene load counts as done while it waits for activation; the scene appears only after
    // SetAllowSceneActivation and another step.
    ASSERT_TRUE(h->isDone());
    h->SetAllowSceneActivation();
    Frames(1);
    EXPECT_EQ(ScenesNamed("Battle"), 1);
    EXPECT_EQ(ScenesNamed("Castle"), 1);
    // Battle has no bundle of its own, so it came from the shared one.
    EXPECT_TRUE(Cached("scenes" + kExt));
}

TEST_F(ResourceFixture, FilesAndClearing) {
    BundleTest::WriteFile(dir_ / ("persist/data/extra" + kExt), "x");
    BundleTest::WriteFile(dir_ / "persist/data/notes.txt", "\xEF\xBB\xBFhello");
    // The facade adds the extension before it tests, and it looks for the file only: this one
    // holds no bundle data.
    EXPECT_TRUE(rm_->FileExists("extra"));
    EXPECT_FALSE(rm_->FileExists("common"));  // bundles lie below "data/", which FileExists does not add
    EXPECT_TRUE(rm_->FileExists("data/common"));
    EXPECT_FALSE(rm_->FileExists("Data/Common"));  // letter case is kept
    EXPECT_EQ(rm_->LoadText("notes.txt"), "hello");
    // Three bytes of byte order mark plus five of text. LoadText drops the mark, while the size
    // and the script buffer keep it.
    EXPECT_EQ(rm_->GetFileSize("notes.txt"), 8);
    EXPECT_EQ(rm_->LoadLuaByteBuffer("notes.txt"), "\xEF\xBB\xBFhello");

    rm_->Initialize("data");
    auto tpl = rm_->LoadAsset("UI/Cover", "Cover");
    rm_->LoadAsset("UI/Cover", "Cover");
    EXPECT_EQ(Count(kCover), 2);
    // Takes off one count, like a single unload, and ignores letter case.
    rm_->ClearAssetBundles("UI/COVER" + kExt);
    EXPECT_EQ(Count(kCover), 1);
    rm_->ClearAssetBundles("never" + kExt);
    // These are data, the cover and the common bundle it depends on; clearing an unknown name
    // changed nothing.
    EXPECT_EQ(BundleManager::cacheCount(), 3);
    // Drops the manifest bundle as well and destroys loaded objects, so the template reads as
    // empty afterwards.
    rm_->Clear();
    EXPECT_EQ(BundleManager::cacheCount(), 0);
    EXPECT_FALSE(tpl);
}

TEST_F(ResourceFixture, DebugViewDrawsCountsAndTheDependencyTree) {
    using Engine::Overlay;
    auto labels = [] {
        std::vector<std::string> out;
        for (auto& c : Overlay::Commands())
            if (c.kind == Engine::OverlayCommand::Kind::Label) out.push_back(c.text);
        return out;
    };
    EXPECT_FALSE(rm_->IsShowResourceView());
    rm_->ShowResourceView(true);
    EXPECT_TRUE(rm_->IsShowResourceView());
    rm_->Initialize("data");
    Frames(2);
    auto l = labels();
    EXPECT_EQ(l, (std::vector<std::string>{"16.7 ms (60 fps)", "加载Bundle\t0", "缓存Bundle\t1", "加载Asset\t\t0"}));

    // The overlay draws before the frame's polls: two frames after the load started, the bundles
    // are cached and the asset load is under way.
    Overlay::ClickNext("显示详细信息");
    // The click is taken up when the overlay next draws, so this step switches the details on
    // before the load starts.
    Frames(1);
    auto h = rm_->LoadAssetAsync("UI/Panel", "Panel");
    Frames(2);
    l = labels();
    // Four summary lines plus four lines of tree. Tabs show the depth, and common appears twice
    // because the panel needs it directly and through the cover.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[2], "缓存Bundle\t4");
    EXPECT_EQ(l[3], "加载Asset\t\t1");
    EXPECT_EQ(l[4], "ui/panel" + kExt + "(80%)");
    EXPECT_EQ(l[5], "\tui/cover" + kExt + "(100%)");
    EXPECT_EQ(l[6], "\t\tcommon" + kExt + "(100%)");
    EXPECT_EQ(l[7], "\tcommon" + kExt + "(100%)");
    ASSERT_EQ(Overlay::Commands()[0].kind, Engine::OverlayCommand::Kind::Box);
    EXPECT_EQ(Overlay::Commands()[0].rect.x, 100);
    EXPECT_EQ(Overlay::Commands()[0].color.a, 0.5f);

    rm_->ShowResourceView(false);
    EXPECT_FALSE(rm_->IsShowResourceView());
    Frames(1);
    EXPECT_TRUE(labels().empty());
}

TEST_F(ResourceFixture, DebugViewDrawsALimitedTreeOfAManifestThatSharesItsDependencies) {
    // 40 levels of two bundles, each depending on both of the next: the full tree below the top
    // would have 2^40 lines.
    ASSERT_NO_FATAL_FAILURE(PackLevels(40));
    rm_->Initialize("data");
    rm_->ShowResourceView(true);
    Engine::Overlay::ClickNext("显示详细信息");
    Frames(1);
    auto h = rm_->LoadAssetAsync(LevelName(0, 'a'), "x", &Engine::TextAsset::StaticAssetType());
    Frames(1);  // drawn while every bundle is in flight
    std::vector<std::string> labels;
    for (auto& c : Engine::Overlay::Commands())
        if (c.kind == Engine::OverlayCommand::Kind::Label) labels.push_back(c.text);
    ASSERT_EQ(labels.size(), 4u + 1u + size_t(ResourceView::kMaxDependencyLines));
    EXPECT_EQ(labels[4], LevelBundle(0, 'a') + "(0%)");
    EXPECT_EQ(labels[5], "\t" + LevelBundle(1, 'a') + "(0%)");
    EXPECT_EQ(labels[6], "\t\t" + LevelBundle(2, 'a') + "(0%)");
    EXPECT_EQ(labels[4 + 39], std::string(39, '\t') + LevelBundle(39, 'a') + "(0%)");
    EXPECT_EQ(labels[4 + 40], std::string(39, '\t') + LevelBundle(39, 'b') + "(0%)");
    EXPECT_EQ(labels[4 + 41], std::string(38, '\t') + LevelBundle(38, 'b') + "(0%)");
    Frames(3);
    ASSERT_TRUE(h->isDone());
    auto text = h->resource().As<Engine::TextAsset>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), LevelName(0, 'a'));
}

TEST(ResourceUtilsPaths, SplitsPaths) {
    EXPECT_EQ(ResourceUtils::GetResourcePath("LangConfig/en/Text.json"), "LangConfig/en/Text");
    // The cut is at the first dot, not the last.
    EXPECT_EQ(ResourceUtils::GetResourcePath("a.b.c"), "a");
    EXPECT_EQ(ResourceUtils::GetResourcePath("plain"), "plain");
    std::string bundle, asset;
    // The bundle is all before the last slash, and the asset name runs from there to the first
    // dot, so "icon.big.png" gives "icon". A path with no slash has no bundle part and throws.
    ResourceUtils::GetAssetBundleInfo("ui/icons/icon.big.png", bundle, asset);
    EXPECT_EQ(bundle, "ui/icons");
    EXPECT_EQ(asset, "icon");
    EXPECT_THROW(ResourceUtils::GetAssetBundleInfo("flat", bundle, asset), Engine::ArgumentError);
}
