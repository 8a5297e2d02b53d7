// Bundles left open in the process-wide caches at exit. ctest runs each test in a process of its
// own, so the sanitizer build checks that the caches wind down cleanly after the engine's own
// bundle registries, whatever order the static destructors run in.
#include "resources/ResourceFixture.h"

#include "resources/LoadTaskR.h"

#include <nlohmann/json.hpp>

using namespace ResourceTest;

namespace {

// No TearDown clearing: everything stays open for the exit.
class BundlesOpenAtExit : public ResourceFixture {
protected:
    void TearDown() override {}
};

TEST_F(BundlesOpenAtExit, EveryCacheStillHoldsItsBundlesWhenTheProcessEnds) {
    rm_->Initialize("data");
    auto panel = rm_->LoadAsset("UI/Panel", "panel");
    ASSERT_TRUE(panel);
    auto asyncAsset = rm_->LoadAssetAsync("UI/Cover", "Cover");
    auto scene = rm_->LoadSceneAsync("Town", true);
    Frames(2);
    ASSERT_TRUE(asyncAsset->isDone());
    ASSERT_TRUE(asyncAsset->resource());
    ASSERT_TRUE(scene->isDone());  // held at activation
    // One more bundle still in flight, and the scripts' current slot on a task.
    auto inFlight = BundleManager::LoadAsync("levels/castle" + kExt);
    LoadTaskR::SetCurrent(inFlight->task());
    EXPECT_FALSE(inFlight->isDone());
    EXPECT_GE(BundleManager::cacheCount(), 5);
    EXPECT_GE(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 5u);
    // Objects of bundles unloaded without their objects stay alive to the end as well.
    auto kept = BundleManager::LoadTask("common" + kExt);
    BundleManager::UnloadAllAssetBundles(false);
    rm_->LoadAsset("UI/Panel", "panel");
}

TEST_F(BundlesOpenAtExit, ALongChainOfCachedDependenciesIsFreedAtExit) {
    // c0 -> c1 -> ... -> c199999 (the manifest alone, no files), loaded one level at a time from
    // the bottom; the lists free it at exit from the bottom up, so the top's task frees the rest.
    constexpr int kChain = 200000;
    auto name = ChainName;
    static auto manifest = ChainManifest(kChain);
    BundleManager::manifest = Engine::Ref<Engine::AssetBundleManifest>(manifest.get());
    Engine::LogCapture log;
    for (int i = kChain - 1; i >= 0; --i) BundleManager::LoadAsync(name(i));
    EXPECT_EQ(BundleManager::FindLoadTask(name(kChain - 1))->referenceCount, 2);
    EXPECT_EQ(BundleManager::taskCount(), kChain);
}

}  // namespace
