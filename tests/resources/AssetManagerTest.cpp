#include "resources/ResourceFixture.h"

#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"

using namespace ResourceTest;

namespace {
// Count() takes the bundle name with its extension, while the load calls also accept it without.
const std::string kCover = "ui/cover" + kExt;
// The cast is not checked, so pass only handles that came from AssetManager and still have their
// task.
AssetTask& TaskOf(const std::shared_ptr<LoadTaskR>& h) { return static_cast<AssetTask&>(*h->task()); }
}  // namespace

// Asset names are compared without regard to case, so "Cover" and "COVER" share a task. A joined
// request adds no bundle reference, hence a count of 1 for three handles.
TEST_F(ResourceFixture, AsyncAssetLoadsJoinAndReportTheirPhases) {
    auto h1 = AssetManager::LoadAsync("ui/cover", "Cover");
    auto h2 = AssetManager::LoadAsync("ui/cover", "COVER");
    auto h3 = AssetManager::LoadAsync(kCover, "");  // an empty name joins any load of that bundle
    EXPECT_EQ(h2->task(), h1->task());
    EXPECT_EQ(h3->task(), h1->task());
    EXPECT_EQ(AssetManager::taskCount(), 1);
    EXPECT_EQ(Count(kCover), 1);
    EXPECT_EQ(h1->progress(), 0.0f);

    Frames(1);  // the bundle finished and the asset load started in the same frame step
    EXPECT_FALSE(h1->isDone());
    EXPECT_FLOAT_EQ(h1->progress(), AssetTask::BUNDLE_PERCENT);
    Frames(1);
    ASSERT_TRUE(h1->isDone());
    EXPECT_EQ(h1->progress(), 1.0f);
    EXPECT_TRUE(h1->error().empty());
    EXPECT_TRUE(h1->resource().As<Engine::Template>());
    EXPECT_EQ(AssetManager::taskCount(), 0);
}

// The synchronous call takes over the waiting task and finishes it before it returns, so the
// earlier handle is done without a frame. It adds its own bundle reference, which makes 2.
TEST_F(ResourceFixture, ASynchronousAssetLoadFinishesTheLoadInFlight) {
    auto async = AssetManager::LoadAsync("ui/cover", "cover", &Engine::TextAsset::StaticAssetType());
    auto sync = AssetManager::LoadTask("ui/cover", "cover", &Engine::TextAsset::StaticAssetType());
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->task(), async->task());
    EXPECT_TRUE(async->isDone());
    EXPECT_EQ(async->resource().As<Engine::TextAsset>()->text(), "cover notes");
    EXPECT_EQ(Count(kCover), 2);
    Frames(1);
    EXPECT_EQ(AssetManager::taskCount(), 0);
    EXPECT_EQ(async->resource().As<Engine::TextAsset>()->text(), "cover notes");

    // Synchronous misses give nothing and keep their bundle reference.
    EXPECT_FALSE(AssetManager::LoadTask("ui/cover", "nope"));
    EXPECT_FALSE(AssetManager::LoadTask("nowhere", "x"));
    // The missing asset raised the count from 2 to 3.
    EXPECT_EQ(Count(kCover), 3);
    EXPECT_FALSE(AssetManager::Load("scenes", ""));  // a bundle without assets
}

TEST_F(ResourceFixture, AsyncFailuresAreReportedThroughTheTaskError) {
    auto missingBundle = AssetManager::LoadAsync("nowhere", "x");
    auto missingAsset = AssetManager::LoadAsync("ui/cover", "Nope");
    // The error text contains this id, so it is read while the task is still waiting for its
    // bundle.
    const int bundleId = TaskOf(missingBundle).bundleTask->taskID();
    Frames(2);
    ASSERT_TRUE(missingBundle->isDone() && missingAsset->isDone());
    EXPECT_EQ(missingBundle->error(), "bundle not exist! " + std::to_string(bundleId));
    EXPECT_EQ(missingAsset->error(), "asset Nope not exist!");
    EXPECT_FALSE(missingBundle->resource());
    EXPECT_FALSE(missingAsset->resource());
}

TEST_F(ResourceFixture, ATaskDestroyedWhileWaitingLeavesTheListAndOthersGoOn) {
    Engine::LogCapture log;
    auto doomed = AssetManager::LoadAsync("ui/panel", "panel");
    auto other = AssetManager::LoadAsync("ui/cover", "cover");
    // Destroying the task must still leave its handle done, with an error and no resource, or
    // whoever polls it would never stop.
    doomed->task()->Destroy();
    Frames(2);
    EXPECT_EQ(AssetManager::taskCount(), 0);
    EXPECT_TRUE(doomed->isDone());
    EXPECT_FALSE(doomed->resource());
    EXPECT_FALSE(doomed->error().empty());
    EXPECT_TRUE(other->isDone() && other->resource());
    EXPECT_FALSE(log.Contains("Exception"));
    for (auto& e : log.Entries()) EXPECT_NE(e.level, Engine::LogLevel::Exception) << e.text;
    EXPECT_EQ(Count("ui/panel" + kExt), 1);  // the bundle reference stays
}

// Only the exact name "data" stays without an extension; "Data" gets one. A name that already has
// it is left alone, and the case of the path is kept. Both classes have to agree on this.
TEST(AssetManagerPaths, CheckPathExtension) {
    const std::string ext = kExt;
    struct Case {
        std::string in, out;
    } cases[] = {{"data", "data"}, {"ui/cover" + ext, "ui/cover" + ext}, {"ui/cover", "ui/cover" + ext},
                 {"UI/Cover", "UI/Cover" + ext}, {"Data", "Data" + ext}};
    for (auto& c : cases) {
        EXPECT_EQ(AssetManager::CheckPathExtension(c.in), c.out) << c.in;
        EXPECT_EQ(SceneLoadManger::CheckPathExtension(c.in), c.out) << c.in;
    }
}
