/*
 * Checks how scene loads behave when activation is held back until the caller releases it. An
 * asynchronous load passes through a bundle stage and then the engine's own scene load, and frames
 * are stepped by hand so that a release can fall before, during or after the second stage. The
 * handle tells whether the load is done, while ScenesNamed tells whether the scene has really
 * become active.
 */
#include "resources/ResourceFixture.h"

using namespace ResourceTest;

namespace {
const std::string kScenes = "scenes" + kExt;
}

TEST_F(ResourceFixture, HeldSceneLoadFinishesAtNinetyPercentAndActivatesWhenReleased) {
    auto h = SceneLoadManger::LoadSceneAsync("scenes", "Town", false);
    float highest = 0;
    for (int i = 0; i < 10 && !h->isDone(); ++i) {
        highest = std::max(highest, h->progress());
        Frames(1);
    }
    ASSERT_TRUE(h->isDone());
    // The bundle stage weighs 0.2 and the scene stage 0.8. A held scene load stops at 0.9, so
    // progress before completion peaks at 0.2 + 0.72 = 0.92; the tiny addend absorbs float
    // rounding.
    EXPECT_LE(highest, 0.2f + 0.8f * 0.9f + 1e-6f);
    EXPECT_EQ(h->progress(), 1.0f);
    EXPECT_EQ(SceneLoadManger::taskCount(), 0);
    Frames(3);
    EXPECT_EQ(ScenesNamed("Town"), 0);  // ready, not active

    h->SetAllowSceneActivation();
    Frames(1);
    EXPECT_EQ(ScenesNamed("Town"), 1);
    EXPECT_TRUE(rt_.FindObject("TownRoot"));
}

TEST_F(ResourceFixture, AHeldSceneLoadIsNeverStartedTwice) {
    auto h = SceneLoadManger::LoadSceneAsync("scenes", "Town", true);
    Frames(1);  // the bundle is done and the held load has started
    ASSERT_FALSE(h->isDone());
    h->SetAllowSceneActivation();  // released before the load reached 0.9
    Frames(5);
    EXPECT_TRUE(h->isDone());
    EXPECT_EQ(ScenesNamed("Town"), 1);
}

TEST_F(ResourceFixture, ReleasingBeforeTheHeldLoadStartsDoesNothing) {
    auto h = SceneLoadManger::LoadSceneAsync("scenes", "Battle", false);
    h->SetAllowSceneActivation();  // the held load has not started yet
    Frames(4);
    EXPECT_TRUE(h->isDone());
    EXPECT_EQ(ScenesNamed("Battle"), 0);
    // The early release was not remembered, so the finished load stays inactive until it is
    // released again.
    h->SetAllowSceneActivation();
    Frames(1);
    EXPECT_EQ(ScenesNamed("Battle"), 1);
}

TEST_F(ResourceFixture, ASynchronousLoadEndsTheHeldLoadOfTheSameScene) {
    auto async = SceneLoadManger::LoadSceneAsync("scenes", "Town", true);
    Frames(1);
    auto sync = SceneLoadManger::LoadScene("scenes", "Town", true);
    // Both handles share one task, which is why finishing it synchronously also completes the
    // earlier handle and yields a single Town.
    EXPECT_EQ(sync->task(), async->task());
    EXPECT_TRUE(async->isDone());
    EXPECT_EQ(ScenesNamed("Town"), 1);
    EXPECT_EQ(Count(kScenes), 2);

    // The ended load does not hold the loads queued behind it.
    auto next = SceneLoadManger::LoadSceneAsync("scenes", "Battle", true);
    Frames(4);
    ASSERT_TRUE(next->isDone());
    next->SetAllowSceneActivation();
    // Releasing the load that was already ended must not bring up a second Town.
    async->SetAllowSceneActivation();
    Frames(2);
    EXPECT_EQ(ScenesNamed("Battle"), 1);
    EXPECT_EQ(ScenesNamed("Town"), 1);
}

TEST_F(ResourceFixture, ADestroyedSceneTaskLeavesTheListAndFreesTheQueue) {
    auto doomed = SceneLoadManger::LoadSceneAsync("scenes", "Town", true);
    Frames(1);
    doomed->task()->Destroy();
    auto next = SceneLoadManger::LoadSceneAsync("scenes", "Battle", true);
    Frames(4);
    EXPECT_EQ(SceneLoadManger::taskCount(), 0);
    ASSERT_TRUE(next->isDone());
    next->SetAllowSceneActivation();
    Frames(1);
    EXPECT_EQ(ScenesNamed("Battle"), 1);
    EXPECT_EQ(ScenesNamed("Town"), 0);
}

TEST_F(ResourceFixture, SceneLoadFailuresAreReported) {
    Engine::LogCapture log;
    auto noBundle = SceneLoadManger::LoadSceneAsync("nowhere", "Town", false);
    // The error text carries the bundle task's id, so it is read before the frames in which the
    // load fails.
    const int id = static_cast<SceneTask&>(*noBundle->task()).bundleTask->taskID();
    Frames(2);
    EXPECT_EQ(noBundle->error(), "bundle not exist! " + std::to_string(id));

    // A scene name that no open bundle has is reported by the engine.
    SceneLoadManger::LoadScene("scenes", "Castle", false);
    EXPECT_TRUE(log.Contains("Scene 'Castle' couldn't be loaded"));
}
