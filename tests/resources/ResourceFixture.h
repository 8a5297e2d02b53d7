#pragma once
// A runtime with the resource facade on its manager object, the fixture bundles the build packed
// as the packaged resources, and empty hot-update and second download folders.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "resources/AssetManager.h"
#include "resources/BundleManager.h"
#include "resources/BundleTask.h"
#include "resources/ResourceManager.h"
#include "resources/SceneLoadManger.h"

namespace ResourceTest {

using namespace HostFramework;
using BundleTest::kExt;
namespace fs = std::filesystem;

class ResourceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BundleTest::FixturesBuilt());
        auto& app = Engine::GetApp();
        app.persistentDataPath = (dir_ / "persist").string();
        app.packagePath = BundleTest::FixturePackage().string();
        fs::create_directories(dir_ / "persist");
        auto* go = Engine::SceneObject::Create("GameManager");
        go->DontDestroyOnLoad();  // as the manager object is: it outlives single scene loads
        rm_ = go->AddComponent<ResourceManager>();
    }
    void TearDown() override { BundleManager::UnloadAllAssetBundles(true); }

    void Frames(int n = 1) { rt_.StepFrames(n); }

    // Packs a one-folder source tree (files relative to its root) into `out`.
    void PackTree(const fs::path& out, const std::string& description,
                  std::initializer_list<std::pair<const char*, const char*>> files) {
        BundleTest::TempDir src;
        BundleTest::WriteFile(src / "bundles.json", description);
        for (auto& [rel, text] : files) BundleTest::WriteFile(src / rel, text);
        ASSERT_EQ(BundleTest::Pack(src.path(), out), 0);
    }

    // Packs `levels` levels of two bundles into the hot-update folder, "l<level>a" and "l<level>b",
    // each depending on both bundles of the next level and holding one text asset "x"; the
    // bundles' file names are LevelBundle(level, 'a' or 'b').
    void PackLevels(int levels) {
        BundleTest::TempDir src;
        auto quoted = [](int level, char which) { return "\"" + LevelName(level, which) + "\""; };
        std::string bundles;
        for (int level = 0; level < levels; ++level)
            for (char which : {'a', 'b'}) {
                bundles += std::string(bundles.empty() ? "" : ",") + R"({"path": )" + quoted(level, which);
                if (level + 1 < levels)
                    bundles += R"(, "dependencies": [)" + quoted(level + 1, 'a') + "," + quoted(level + 1, 'b') + "]";
                bundles += "}";
                BundleTest::WriteFile(src / LevelName(level, which) / "x.txt", LevelName(level, which));
            }
        BundleTest::WriteFile(src / "bundles.json", R"({"bundles": [)" + bundles + "]}");
        ASSERT_EQ(BundleTest::Pack(src.path(), dir_ / "persist/data/data"), 0);
    }
    static std::string LevelName(int level, char which) { return "l" + std::to_string(level) + which; }
    static std::string LevelBundle(int level, char which) { return LevelName(level, which) + kExt; }

    static std::shared_ptr<BundleTask> Cached(const std::string& name) { return BundleManager::FindCache(name); }
    // Reference count of a bundle, cached or in flight.
    static int Count(const std::string& name) {
        auto t = Cached(name);
        if (!t) t = BundleManager::FindLoadTask(name);
        return t ? t->referenceCount : 0;
    }
    static std::vector<std::string> CachePaths() {
        std::vector<std::string> out;
        for (auto& t : BundleManager::cache()) out.push_back(t->path);
        return out;
    }
    int ScenesNamed(const std::string& name) {
        auto scenes = rt_.scenes().loadedScenes();
        return int(std::count_if(scenes.begin(), scenes.end(), [&](auto* s) { return s->name() == name; }));
    }

    Engine::Runtime rt_;
    BundleTest::TempDir dir_;
    ResourceManager* rm_ = nullptr;
};

// The name of level `i` of a dependency chain.
inline std::string ChainName(int i) { return "c" + std::to_string(i); }

// A manifest of the chain c0 -> c1 -> ... -> c<length-1>, declared by the manifest alone (none of
// the files exists).
inline std::shared_ptr<Engine::AssetBundleManifest> ChainManifest(int length) {
    nlohmann::ordered_json chain = nlohmann::ordered_json::object();
    auto& members = chain.get_ref<nlohmann::ordered_json::object_t&>();  // appended as they are: names are unique
    for (int i = 0; i < length; ++i)
        members.Container::emplace_back(ChainName(i), i + 1 < length ? nlohmann::ordered_json::array({ChainName(i + 1)})
                                                                     : nlohmann::ordered_json::array());
    auto manifest = std::make_shared<Engine::AssetBundleManifest>("manifest");
    manifest->Read(chain);
    return manifest;
}

}  // namespace ResourceTest
