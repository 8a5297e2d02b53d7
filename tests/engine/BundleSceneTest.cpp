#include <gtest/gtest.h>

#include "engine/BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

using namespace Engine;
using BundleTest::kExt;

namespace {
bool Has(Runtime& rt, const char* name) { return rt.FindObject(name) != nullptr; }
}  // namespace

TEST(BundleScenes, OpenBundlesServeTheirScenesSingleAdditiveAndHeld) {
    ASSERT_TRUE(BundleTest::FixturesBuilt());
    Runtime rt;
    auto& scenes = rt.scenes();
    EXPECT_FALSE(scenes.CanLoad("Town"));

    // Opened across frames by the runtime's own frame step.
    auto req = AssetBundle::LoadFromFileAsync(BundleTest::FixtureBundle("scenes" + kExt));
    EXPECT_FALSE(req->isDone());
    rt.StepFrames(1);
    ASSERT_TRUE(req->isDone() && req->assetBundle());
    auto bundle = req->assetBundle();

    ASSERT_TRUE(scenes.LoadScene("town"));
    ASSERT_TRUE(scenes.LoadScene("Assets/Zarvo/Res/Scenes/Battle.scene", LoadSceneMode::Additive));
    EXPECT_TRUE(Has(rt, "Gate") && Has(rt, "BattleRoot"));
    ASSERT_TRUE(scenes.LoadScene("Battle"));  // single replaces the loaded scenes
    rt.StepFrames(1);
    EXPECT_FALSE(Has(rt, "TownRoot"));
    EXPECT_TRUE(Has(rt, "BattleRoot"));

    auto op = scenes.LoadSceneAsync("Town", LoadSceneMode::Additive);
    // While activation is held back, the load waits at 0.9 and its objects do not exist, even
    // after three frames; once allowed, one step finishes it.
    op->allowSceneActivation = false;
    rt.StepFrames(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(Has(rt, "TownRoot"));
    op->allowSceneActivation = true;
    rt.StepFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(Has(rt, "TownRoot") && Has(rt, "BattleRoot"));

    // An unloaded bundle no longer serves its scenes.
    bundle->Unload(false);
    EXPECT_FALSE(scenes.CanLoad("Town"));
}
