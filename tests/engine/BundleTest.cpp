#include <gtest/gtest.h>

#include "engine/BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/Log.h"
#include "engine/media/TimelineAsset.h"
#include "engine/render/Material.h"

using namespace Engine;
using BundleTest::kExt;

namespace {

// Over the fixture bundles the build packed.
class BundleFixture : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
    // bundles that were never built.
    void SetUp() override { ASSERT_TRUE(BundleTest::FixturesBuilt()); }
    // Requests in flight are shared by the whole process, and one test counts them; leftovers of a
    // test that ended early would otherwise spoil that count.
    void TearDown() override { AsyncOperation::AbandonAll(); }
    static std::string File(const std::string& bundle) { return BundleTest::FixtureBundle(bundle); }
    static std::shared_ptr<AssetBundle> Open(const std::string& bundle) { return AssetBundle::LoadFromFile(File(bundle)); }
};

}  // namespace

// Cover.prefab and Cover.txt share the stem Cover, so the kind asked for decides between them:
// TextAsset gives the txt, and the base kind Object gives the first entry that fits, the prefab. A
// file name with its extension matches only as part of the full path.
TEST_F(BundleFixture, NamesMatchWithoutCaseOnFullPathOrStemAndByKind) {
    auto b = Open("ui/cover" + kExt);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetAllAssetNames(),
              (std::vector<std::string>{"Assets/Zarvo/Res/UI/Cover/Cover.prefab", "Assets/Zarvo/Res/UI/Cover/Cover.txt"}));

    struct Case {
        const char* name;
        const AssetType& type;
        const char* expectedType;  // nullptr: not found
    } cases[] = {
        {"cover", AssetType::Object(), "Engine.Template"},  // first in archive order
        {"COVER", TextAsset::StaticAssetType(), "Engine.TextAsset"},
        {"assets/zarvo/res/ui/cover/cover.txt", AssetType::Object(), "Engine.TextAsset"},
        {"Assets/Zarvo/Res/UI/Cover/Cover", AssetType::Object(), nullptr},  // neither path nor stem
        {"Cover.prefab", AssetType::Object(), nullptr},
        {"cover", Sprite::StaticAssetType(), nullptr},
        {"", AssetType::Object(), nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = b->LoadAsset(c.name, c.type);
        if (!c.expectedType) {
            EXPECT_FALSE(a);
            continue;
        }
        ASSERT_TRUE(a);
        EXPECT_EQ(a->assetType().name(), c.expectedType);
        EXPECT_EQ(a->name(), "Cover");
    }
    EXPECT_EQ(b->LoadAsset<TextAsset>("cover")->text(), "cover notes");
    EXPECT_EQ(b->LoadAsset<Template>("cover")->tree()["children"][0]["name"], "Bar");
    // Loading again gives the same object.
    EXPECT_EQ(b->LoadAsset("cover").get(), b->LoadAsset("Cover").get());
    EXPECT_TRUE(b->Contains("cover.TXT") == false && b->Contains("COVER"));
}

TEST_F(BundleFixture, EachExtensionGivesItsKind) {
    auto config = Open("config" + kExt);
    ASSERT_TRUE(config);
    // Files of no asset kind are not packed.
    for (auto& n : config->GetAllAssetNames()) EXPECT_EQ(n.find("readme"), std::string::npos) << n;
    EXPECT_EQ(config->LoadAsset<DataAsset>("style")->data()["fontSize"], 14);
    EXPECT_TRUE(config->LoadAsset<TimelineAsset>("Intro"));
    EXPECT_EQ(config->LoadAsset<Material>("skin")->data()["shader"], "ui");
    EXPECT_EQ(config->LoadAsset<AudioClip>("click")->byteLength(), 12u);
    EXPECT_TRUE(config->LoadAsset<VideoClip>("intro"));

    auto common = Open("common" + kExt);
    ASSERT_TRUE(common);
    // One png serves two kinds: asked for as a Texture it gives the image, and as a Sprite an
    // object that refers to that same Texture, not to a second copy.
    auto tex = common->LoadAsset<Texture>("Assets/Zarvo/Res/Common/Icons/icon_a.png");
    auto sprite = common->LoadAsset<Sprite>("icon_a");
    ASSERT_TRUE(tex && sprite);
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_EQ(sprite->width(), 4);
    EXPECT_EQ(sprite->texture().get(), tex.get());
    EXPECT_EQ(common->LoadAsset("icon_a").get(), static_cast<Asset*>(tex.get()));  // the texture comes first

    auto scenes = Open("scenes" + kExt);
    ASSERT_TRUE(scenes);
    EXPECT_TRUE(scenes->GetAllAssetNames().empty());
    EXPECT_EQ(scenes->GetAllScenePaths(),
              (std::vector<std::string>{"Assets/Zarvo/Res/Scenes/Battle.scene", "Assets/Zarvo/Res/Scenes/Town.scene"}));
    EXPECT_FALSE(scenes->LoadAsset("Town"));
    std::string path;
    // ReadScene accepts the stem in any case and reports the full entry path through its second
    // argument, with the case used in the archive.
    auto town = scenes->ReadScene("town", &path);
    ASSERT_TRUE(town);
    EXPECT_EQ((*town)["name"], "Town");
    EXPECT_EQ(path, "Assets/Zarvo/Res/Scenes/Town.scene");
    EXPECT_FALSE(scenes->ReadScene("Castle"));
}

TEST_F(BundleFixture, ManifestKeepsDeclarationAndDependencyOrder) {
    auto data = Open("data");
    ASSERT_TRUE(data);
    auto m = data->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kEntryName);
    ASSERT_TRUE(m);
    // Bundles come in the order they were declared, not alphabetically: scenes stands before
    // config. Dependencies keep their written order too, ui/cover before common.
    EXPECT_EQ(m->GetAllAssetBundles(), (std::vector<std::string>{"common" + kExt, "ui/cover" + kExt, "ui/panel" + kExt,
                                                                 "scenes" + kExt, "config" + kExt,
                                                                 "levels/castle" + kExt}));
    EXPECT_EQ(m->GetDirectDependencies("ui/panel" + kExt), (std::vector<std::string>{"ui/cover" + kExt, "common" + kExt}));
    EXPECT_TRUE(m->GetDirectDependencies("common" + kExt).empty());
    EXPECT_TRUE(m->GetDirectDependencies("UI/Panel" + kExt).empty());  // names are exact
}

TEST_F(BundleFixture, MalformedContentGivesNothingAndIsLogged) {
    LogCapture log;
    auto config = Open("config" + kExt);
    EXPECT_FALSE(config->LoadAsset("Broken"));
    EXPECT_TRUE(log.Contains("invalid JSON in Assets/Zarvo/Res/Config/Broken.asset"));

    BundleTest::TempDir tmp;
    BundleTest::WriteFile(tmp.path() / "notzip", "plain text");
    EXPECT_FALSE(AssetBundle::LoadFromFile(BundleTest::In(tmp, "notzip")));
    EXPECT_FALSE(AssetBundle::LoadFromFile(BundleTest::In(tmp, "missing")));
    EXPECT_EQ(log.Count("Unable to open bundle file"), 2u);

    // A manifest of the wrong shape is refused whole.
    AssetBundleManifest m("m");
    // The three shapes fail at different depths: a list at the top, a string where a list of
    // dependencies belongs, and a number inside that list. ordered_json keeps keys in text order,
    // where plain json would sort them, which suits a manifest whose bundle order matters.
    for (const char* bad : {R"([])", R"({"a": "b"})", R"({"a": [1]})"}) {
        EXPECT_THROW(m.Read(nlohmann::ordered_json::parse(bad)), std::runtime_error) << bad;
    }
}

TEST_F(BundleFixture, UnloadKeepsOrDestroysLoadedObjects) {
    auto keep = Open("ui/cover" + kExt);
    auto drop = Open("ui/panel" + kExt);
    Ref<Asset> kept = keep->LoadAsset("cover");
    Ref<Asset> dropped = drop->LoadAsset("panel");
    // The shared_ptr keep still owns the bundle after the unload, so this handle shows that Unload
    // itself ends the bundle for Ref holders, not the release of the last owner.
    Ref<AssetBundle> keepRef(keep.get());
    ASSERT_TRUE(kept && dropped);
    auto loaded = AssetBundle::GetAllLoadedAssetBundles();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), keep.get()), loaded.end());

    keep->Unload(false);
    drop->Unload(true);
    EXPECT_TRUE(kept);
    EXPECT_EQ(kept.As<Template>()->tree()["name"], "Cover");
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(keepRef);
    EXPECT_FALSE(keep->LoadAsset("cover"));
    loaded = AssetBundle::GetAllLoadedAssetBundles();
    EXPECT_EQ(std::find(loaded.begin(), loaded.end(), keep.get()), loaded.end());

    // A bundle dropped by its owner without an unload takes its objects with it.
    auto owned = Open("common" + kExt);
    Ref<Asset> shared = owned->LoadAsset("shared");
    ASSERT_TRUE(shared);
    // This is the last owner: the list of loaded bundles does not keep one alive, so resetting the
    // pointer destroys the bundle and its assets.
    owned.reset();
    EXPECT_FALSE(shared);
}

TEST_F(BundleFixture, AsyncOpenAndLoadCompleteAtTheNextFrameStep) {
    LogCapture log;
    auto ok = AssetBundle::LoadFromFileAsync(File("ui/cover" + kExt));
    auto missing = AssetBundle::LoadFromFileAsync(File("nowhere" + kExt));
    EXPECT_FALSE(ok->isDone());
    EXPECT_FALSE(ok->IsDone());
    EXPECT_EQ(ok->progress(), 0.0f);
    EXPECT_EQ(AsyncOperation::InFlightCount(), 2u);

    AsyncOperation::StepAll();
    ASSERT_TRUE(ok->isDone());
    EXPECT_EQ(ok->progress(), 1.0f);
    ASSERT_TRUE(ok->assetBundle());
    // A failed open is done as well, with a null bundle. Code that waits on isDone must still test
    // assetBundle.
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->assetBundle());
    EXPECT_TRUE(log.Contains("Unable to open bundle file"));
    EXPECT_EQ(AsyncOperation::InFlightCount(), 0u);

    auto bundle = ok->assetBundle();
    auto req = bundle->LoadAssetAsync("cover", TextAsset::StaticAssetType());
    auto lost = bundle->LoadAssetAsync("nothing-here");
    EXPECT_FALSE(req->isDone());
    AsyncOperation::StepAll();
    ASSERT_TRUE(req->isDone());
    ASSERT_TRUE(req->asset());
    EXPECT_EQ(req->asset()->assetType().name(), "Engine.TextAsset");
    EXPECT_TRUE(lost->isDone());
    EXPECT_FALSE(lost->asset());

    // A load whose bundle is unloaded before it runs finishes with nothing.
    auto orphan = bundle->LoadAssetAsync("cover");
    // The request is queued but has not run, so the unload comes first. It still finishes at the
    // next step, so a caller waiting on it is not left hanging.
    bundle->Unload(true);
    AsyncOperation::StepAll();
    EXPECT_TRUE(orphan->isDone());
    EXPECT_FALSE(orphan->asset());
}

// A folder where a bundle file should be: both opening forms give nothing and log it, the
// asynchronous one on its worker too.
TEST_F(BundleFixture, AFolderAtABundlePathOpensAsNothing) {
    BundleTest::TempDir tmp;
    std::filesystem::create_directories(tmp / "ui/cover.bundle/inside");
    const std::string folder = (tmp / "ui/cover.bundle").string();
    LogCapture log;
    EXPECT_FALSE(AssetBundle::LoadFromFile(folder));
    auto req = AssetBundle::LoadFromFileAsync(folder);
    AsyncOperation::StepAll();
    ASSERT_TRUE(req->isDone());
    EXPECT_FALSE(req->assetBundle());
    EXPECT_EQ(log.Count("Unable to open bundle file " + folder), 2u);
}

TEST(AssetKinds, EveryBuiltInKindIsFoundByNameWithItsBase) {
    // Looked up by name only: scripts name kinds that no C++ code may have asked for yet.
    const std::pair<const char*, const char*> kinds[] = {
        {"Engine.Template", "Engine.Object"},       {"Engine.TextAsset", "Engine.Object"},
        {"Engine.DataAsset", "Engine.Object"},      {"Engine.Texture", "Engine.Object"},
        {"Engine.Sprite", "Engine.Object"},         {"Engine.AudioClip", "Engine.Object"},
        {"Engine.VideoClip", "Engine.Object"},      {"Engine.TimelineAsset", "Engine.Object"},
        {"Engine.Material", "Engine.Object"},       {"Engine.Shader", "Engine.Object"},
        {"Engine.RenderTexture", "Engine.Texture"}, {"Engine.AssetBundleManifest", "Engine.Object"},
        {"Engine.UI.Font", "Engine.Object"},        {"Engine.UI.FixedFont", "Engine.UI.Font"},
        {"Engine.UI.TrueTypeFont", "Engine.UI.Font"},
    };
    for (auto& [name, base] : kinds) {
        const AssetType* kind = AssetType::Find(name);
        ASSERT_NE(kind, nullptr) << name;
        EXPECT_EQ(kind->name(), name);
        ASSERT_NE(kind->base(), nullptr) << name;
        EXPECT_EQ(kind->base()->name(), base) << name;
    }
    EXPECT_EQ(AssetType::Find("Engine.Object"), &AssetType::Object());
}

namespace {
// A data-asset kind of the kind a subsystem registers for its tables.
class FontTable : public DataAsset {
    ENGINE_ASSET_KIND("Test.FontTable")
public:
    using DataAsset::DataAsset;
    void Read(const nlohmann::json& data) override {
        DataAsset::Read(data);
        // The at call throws when size is missing, and get throws when it is not a number; that
        // exception is what makes the load of Short.asset give nothing.
        size = data.at("size").get<int>();
    }
    int size = 0;
};
// Kinds are compared by address, so there must be one object per kind; the local static provides
// it. The second argument is the parent kind, which lets a request for DataAsset find a FontTable.
const AssetType& FontTable::StaticAssetType() {
    static AssetType t{"Test.FontTable", &DataAsset::StaticAssetType()};
    return t;
}
}  // namespace

TEST(AssetKinds, RegisteredDataAssetKindsReadTheirJson) {
    DataAsset::Register<FontTable>();
    ASSERT_EQ(AssetType::Find("Test.FontTable"), &FontTable::StaticAssetType());
    EXPECT_EQ(AssetType::Find("Engine.Sprite"), &Sprite::StaticAssetType());
    EXPECT_EQ(AssetType::Find("Engine.Nothing"), nullptr);

    BundleTest::TempDir src, out;
    BundleTest::WriteFile(src.path() / "bundles.json", R"({"bundles": [{"path": "Tables"}]})");
    BundleTest::WriteFile(src.path() / "Tables/Font.asset", R"({"type": "Test.FontTable", "size": 22})");
    BundleTest::WriteFile(src.path() / "Tables/Odd.asset", R"({"type": "Test.Unknown"})");
    BundleTest::WriteFile(src.path() / "Tables/Short.asset", R"({"type": "Test.FontTable"})");
    // Packing succeeds with all three files, since the packer does not check kinds it does not
    // know; Odd and Short fail only when they are loaded.
    ASSERT_EQ(BundleTest::Pack(src.path(), out.path()), 0);
    auto b = AssetBundle::LoadFromFile(BundleTest::In(out, ("tables" + kExt)));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetAllAssetNames().front(), "Tables/Font.asset");  // relative to the sources without a root

    auto font = b->LoadAsset<FontTable>("font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size, 22);
    EXPECT_TRUE(b->LoadAsset<DataAsset>("font"));  // a base kind finds the derived one
    LogCapture log;
    EXPECT_FALSE(b->LoadAsset("odd"));
    EXPECT_TRUE(log.Contains("unknown data asset type Test.Unknown"));
    EXPECT_FALSE(b->LoadAsset("short"));  // a kind that refuses its JSON gives nothing
}
