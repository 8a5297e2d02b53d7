// Bundles left open in the process-wide caches at exit. ctest runs each test in a process of its
// own, so the sanitizer build checks that the caches wind down cleanly after the engine's own
// bundle registries, whatever order the static destructors run in.
#include "resources/ResourceFixture.h"

#include "resources/LoadTaskR.h"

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

}  // namespace
