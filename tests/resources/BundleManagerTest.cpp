#include "resources/ResourceFixture.h"

#include <cmath>

#include <nlohmann/json.hpp>

using namespace ResourceTest;

namespace {
const std::string kPanel = "ui/panel" + kExt, kCover = "ui/cover" + kExt, kCommon = "common" + kExt;
}

TEST_F(ResourceFixture, SynchronousLoadsCountOnePerLoadAndReleaseDependenciesOnce) {
    BundleManager::Init("data");
    ASSERT_TRUE(BundleManager::manifest);
    auto first = BundleManager::LoadTask(kPanel);
    ASSERT_TRUE(first->isDone());
    // Dependencies are cached before their parent; a dependency counts once per load that was not
    // served from the cache.
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data", kCommon, kCover, kPanel}));
    // The panel needs common directly and again through the cover, so common gets 1 + 1 = 2, while
    // the cover is needed by the panel alone.
    EXPECT_EQ(Count(kCommon), 2);
    EXPECT_EQ(Count(kCover), 1);

    auto second = BundleManager::LoadTask("UI/Panel" + kExt);  // path case does not matter
    // Both handles share the cached task but have IDs of their own. The hit raises the panel's
    // count and leaves its dependencies alone.
    EXPECT_EQ(second->task(), first->task());
    EXPECT_NE(second->taskID(), first->taskID());
    EXPECT_EQ(Count(kPanel), 2);
    EXPECT_EQ(Count(kCommon), 2);

    auto* bundle = static_cast<BundleTask*>(first->task().get())->bundle();
    ASSERT_TRUE(bundle);
    // The Ref reads as empty once the engine destroys the asset, so it shows whether an unload
    // took the objects along.
    Engine::Ref<Engine::Asset> panel = bundle->LoadAsset("panel");
    BundleManager::UnloadAssetBundles(kPanel);
    EXPECT_EQ(Count(kPanel), 1);
    EXPECT_TRUE(panel);
    // The count goes from 1 to 0. That also gives back what the first load took, 2 on common and 1
    // on the cover, so neither stays behind.
    BundleManager::UnloadAssetBundles(kPanel);
    EXPECT_FALSE(panel);  // unloaded with its objects
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data"}));

    BundleManager::UnloadAssetBundles(kPanel);  // no longer cached: nothing happens
    BundleManager::UnloadAssetBundles("never" + kExt);
    EXPECT_EQ(BundleManager::cacheCount(), 1);
}

TEST_F(ResourceFixture, AsynchronousLoadsFinishAtAFrameStepAfterTheirDependencies) {
    BundleManager::Init("data");
    BundleManager::LoadTask(kCommon);
    auto cover = BundleManager::LoadAsync(kCover);
    // The cached dependency counts as done: the average of the bundle's own 0 and the dependency's 1.
    EXPECT_FLOAT_EQ(cover->progress(), 0.5f);
    auto panel = BundleManager::LoadAsync(kPanel);
    // Common is cached and the cover is already in flight, so the panel's load adds one task for
    // itself alone.
    EXPECT_EQ(BundleManager::taskCount(), 2);
    EXPECT_EQ(BundleManager::taskes().front()->path, kCover);  // dependencies stand before their parent
    EXPECT_EQ(BundleManager::LoadAsync(kPanel)->task(), panel->task());
    // One count each from the direct load, the cover and the panel. The repeated panel load joins
    // the task in flight and takes no dependency again.
    EXPECT_EQ(Count(kCommon), 3);

    BundleManager::UnloadAssetBundles(kPanel);  // still in flight: nothing happens
    EXPECT_FALSE(panel->isDone());
    // One step finishes both: the panel needs no extra frame after the cover.
    Frames(1);
    EXPECT_TRUE(cover->isDone() && panel->isDone());
    EXPECT_EQ(panel->progress(), 1.0f);
    EXPECT_EQ(BundleManager::taskCount(), 0);
    // Two LoadAsync calls make 2; the unload tried in flight took nothing off.
    EXPECT_EQ(Count(kPanel), 2);
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data", kCommon, kCover, kPanel}));
    EXPECT_TRUE(panel->resource().As<Engine::AssetBundle>());
}

TEST_F(ResourceFixture, MissingBundleFilesAreCachedWithNoBundle) {
    Engine::LogCapture log;
    auto h = BundleManager::LoadAsync("nowhere" + kExt);
    // A missing file still gives a valid handle. The failure shows as a finished task with no
    // resource, so callers have to test resource() and not the handle.
    ASSERT_TRUE(h);
    EXPECT_EQ(h->progress(), 0.0f);
    EXPECT_TRUE(log.Contains("file " + BundleTest::FixtureBundle("nowhere" + kExt) + " not exist!"));
    Frames(1);
    EXPECT_TRUE(h->isDone());
    EXPECT_FALSE(h->resource());
    EXPECT_EQ(Count("nowhere" + kExt), 1);

    auto s = BundleManager::LoadTask("gone" + kExt);
    EXPECT_TRUE(s->isDone());
    EXPECT_FALSE(s->resource());
    EXPECT_EQ(Count("gone" + kExt), 1);
}

TEST_F(ResourceFixture, EachSourceHasItsOwnTask) {
    auto a = BundleManager::LoadTask(kCommon, LoadSource::Auto);
    auto p = BundleManager::LoadTask(kCommon, LoadSource::Package);
    EXPECT_NE(a->task(), p->task());
    EXPECT_EQ(BundleManager::cacheCount(), 2);
    EXPECT_NE(a->resource().get(), p->resource().get());
    EXPECT_TRUE(a->resource() && p->resource());
    // Sources compare exactly: a value that is none of them finds nothing.
    EXPECT_FALSE(BundleManager::FindCache(kCommon, static_cast<LoadSource>(256)));
    EXPECT_EQ(BundleManager::FindCache(kCommon, LoadSource::Package), p->task());
}

TEST_F(ResourceFixture, ASynchronousLoadFinishesTheSameBundleInFlightOnce) {
    BundleManager::Init("data");
    auto async = BundleManager::LoadAsync(kPanel);
    // The synchronous load does not start a second task; it completes the one in flight,
    // dependencies included, so the async handle is done without a frame step.
    auto sync = BundleManager::LoadTask(kPanel);
    EXPECT_EQ(sync->task(), async->task());
    EXPECT_TRUE(async->isDone());
    EXPECT_TRUE(sync->resource());
    EXPECT_EQ(BundleManager::taskCount(), 0);
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data", kCommon, kCover, kPanel}));
    // The dependencies were taken once, by the load that started them.
    EXPECT_EQ(Count(kPanel), 2);
    EXPECT_EQ(Count(kCommon), 2);
    EXPECT_EQ(Count(kCover), 1);
    // Further frames must not finish the task a second time; the cache keeps its four entries.
    Frames(2);
    EXPECT_EQ(BundleManager::cacheCount(), 4);

    BundleManager::UnloadAssetBundles(kPanel);
    BundleManager::UnloadAssetBundles(kPanel);
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data"}));
}

TEST_F(ResourceFixture, DependencyCyclesAreReportedAndLoadOnce) {
    // a -> b -> a, and c -> c.
    PackTree(dir_ / "persist/data/data",
             R"({"bundles": [{"path": "A", "dependencies": ["B"]}, {"path": "B", "dependencies": ["A"]},
                             {"path": "C", "dependencies": ["C"]}]})",
             {{"A/a.txt", "a"}, {"B/b.txt", "b"}, {"C/c.txt", "c"}});
    // The tree above went into the hot-update folder, which comes before the package, so Init
    // reads this cyclic manifest.
    BundleManager::Init("data");
    Engine::LogCapture log;
    auto a = BundleManager::LoadTask("a" + kExt);
    EXPECT_TRUE(log.Contains("bundle dependency cycle: a" + kExt + " -> b" + kExt + " -> a" + kExt));
    EXPECT_TRUE(a->resource());
    // The edge from b back to a is reported but not counted. If it were, a would stand at 2 and
    // the single unload below could not free the pair.
    EXPECT_EQ(Count("a" + kExt), 1);
    EXPECT_EQ(Count("b" + kExt), 1);
    BundleManager::UnloadAssetBundles("a" + kExt);
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data"}));

    auto c = BundleManager::LoadAsync("c" + kExt);
    EXPECT_TRUE(log.Contains("bundle dependency cycle: c" + kExt + " -> c" + kExt));
    auto b = BundleManager::LoadAsync("b" + kExt);
    Frames(1);
    EXPECT_TRUE(c->isDone() && b->isDone());
    EXPECT_EQ(Count("c" + kExt), 1);
    // Entered from b, a is now the dependency and its one count belongs to b, so unloading b
    // removes both.
    EXPECT_EQ(Count("a" + kExt), 1);
    BundleManager::UnloadAssetBundles("b" + kExt);
    BundleManager::UnloadAssetBundles("c" + kExt);
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data"}));
}

TEST_F(ResourceFixture, UnloadAllDropsLoadsInFlightAndKeepsOrDestroysObjects) {
    auto cover = BundleManager::LoadTask(kCover);
    Engine::Ref<Engine::Asset> tpl = cover->resource().As<Engine::AssetBundle>()->LoadAsset("cover");
    auto inFlight = BundleManager::LoadAsync(kPanel);
    // Passing false closes the bundles but leaves their loaded objects alive, and it also empties
    // the task list.
    BundleManager::UnloadAllAssetBundles(false);
    EXPECT_EQ(BundleManager::cacheCount(), 0);
    EXPECT_EQ(BundleManager::taskCount(), 0);
    EXPECT_TRUE(tpl);  // objects loaded before stay alive
    Frames(2);
    EXPECT_FALSE(inFlight->isDone());  // never updated again

    auto again = BundleManager::LoadTask(kCover);
    Engine::Ref<Engine::Asset> tpl2 = again->resource().As<Engine::AssetBundle>()->LoadAsset("cover");
    // Passing true destroys the objects of the bundle loaded just now. The first template came
    // from a bundle that was already closed, so it is out of reach.
    BundleManager::UnloadAllAssetBundles(true);
    EXPECT_FALSE(tpl2);
    EXPECT_TRUE(tpl);
}

TEST_F(ResourceFixture, HandlesOnTheCurrentSlotAndForgottenTasks) {
    auto h = BundleManager::LoadTask(kCommon);
    LoadTaskR::SetCurrent(h->task());
    // Reading current() makes a new handle with the next ID. The two declarators run left to
    // right, so c2 follows c1 directly.
    auto c1 = LoadTaskR::current(), c2 = LoadTaskR::current();
    EXPECT_EQ(c1->task(), h->task());
    EXPECT_EQ(c2->task(), h->task());
    EXPECT_EQ(c2->taskID(), c1->taskID() + 1);

    // This only detaches the handle from its task. The bundle keeps its count of 1 and still needs
    // an unload through BundleManager.
    h->Unload();
    EXPECT_THROW(h->isDone(), Engine::NullReference);
    EXPECT_THROW(h->path(), Engine::NullReference);
    EXPECT_TRUE(h->IsDone());  // a wait on it ends instead of failing every frame
    EXPECT_EQ(Count(kCommon), 1);
}

TEST_F(ResourceFixture, LookupsFollowATaskFromFlightToCacheToGone) {
    const std::string spelled = "UI\\Cover" + kExt;  // case and separators do not matter
    auto h = BundleManager::LoadAsync(kCover);
    EXPECT_EQ(BundleManager::FindLoadTask(spelled), h->task());
    // A task is in the flight list or in the cache, not in both, so a caller that wants either has
    // to ask both lookups.
    EXPECT_FALSE(BundleManager::FindCache(spelled));
    EXPECT_FALSE(BundleManager::FindLoadTask(spelled, LoadSource::Package));
    Frames(1);
    EXPECT_FALSE(BundleManager::FindLoadTask(spelled));
    EXPECT_EQ(BundleManager::FindCache(spelled), h->task());
    BundleManager::UnloadAssetBundles(kCover);
    EXPECT_FALSE(BundleManager::FindCache(spelled));
    // Loaded again after it was released: a new task, found in its turn.
    auto again = BundleManager::LoadTask(kCover);
    EXPECT_NE(again->task(), h->task());
    EXPECT_EQ(BundleManager::FindCache(spelled), again->task());
    BundleManager::UnloadAllAssetBundles();
    EXPECT_FALSE(BundleManager::FindCache(spelled));
}

TEST_F(ResourceFixture, SharedDependenciesAreWalkedOncePerTask) {
    // 40 levels of two bundles, each depending on both bundles of the next level: 2^39 paths from
    // the top to the bottom, 80 bundles.
    constexpr int kLevels = 40;
    ASSERT_NO_FATAL_FAILURE(PackLevels(kLevels));
    BundleManager::Init("data");

    // The bottom is cached; every other level is in flight, its own open not yet progressed.
    BundleManager::LoadTask(LevelBundle(kLevels - 1, 'a'));
    BundleManager::LoadTask(LevelBundle(kLevels - 1, 'b'));
    auto top = BundleManager::LoadAsync(LevelBundle(0, 'a'));
    ASSERT_EQ(BundleManager::taskCount(), 2 * kLevels - 3);
    // Each level averages its own 0 with its two dependencies: (2/3) per level above the bottom.
    const double expected = std::pow(2.0 / 3.0, kLevels - 1);
    EXPECT_NEAR(top->progress(), expected, expected * 1e-4);
    auto middle = BundleManager::FindLoadTask(LevelBundle(kLevels / 2, 'b'));
    ASSERT_TRUE(middle);
    const double expectedMiddle = std::pow(2.0 / 3.0, kLevels / 2 - 1);
    EXPECT_NEAR(middle->progress(), expectedMiddle, expectedMiddle * 1e-4);

    // A synchronous load of the top finishes the whole graph in flight; one reference each.
    auto sync = BundleManager::LoadTask(LevelBundle(0, 'a'));
    EXPECT_TRUE(top->isDone());
    EXPECT_EQ(BundleManager::taskCount(), 0);
    EXPECT_EQ(Count(LevelBundle(0, 'a')), 2);
    EXPECT_EQ(Count(LevelBundle(1, 'b')), 1);
    EXPECT_EQ(Count(LevelBundle(2, 'a')), 2);
    EXPECT_EQ(Count(LevelBundle(kLevels - 1, 'b')), 3);
    // Releasing the top releases every level it took, down to the bottom's own loads.
    BundleManager::UnloadAssetBundles(LevelBundle(0, 'a'));
    BundleManager::UnloadAssetBundles(LevelBundle(0, 'a'));
    EXPECT_EQ(CachePaths(), (std::vector<std::string>{"data", LevelBundle(kLevels - 1, 'a'), LevelBundle(kLevels - 1, 'b')}));
    EXPECT_EQ(Count(LevelBundle(kLevels - 1, 'a')), 1);
}

TEST_F(ResourceFixture, LongDependencyChainsStayWithinTheNativeStack) {
    // c0 -> c1 -> ... -> c199999, declared by the manifest alone: none of the files exists.
    constexpr int kChain = 200000;
    auto name = ChainName;
    auto manifest = ChainManifest(kChain);
    BundleManager::manifest = Engine::Ref<Engine::AssetBundleManifest>(manifest.get());
    Engine::LogCapture log;

    // Loaded from the top, the chain is cut where it nests too deep, and the cut is reported.
    BundleManager::LoadTask(name(0));
    EXPECT_TRUE(log.Contains("bundle dependencies nested deeper than 256 levels: c0 -> ... -> c255 -> c256"));
    EXPECT_EQ(BundleManager::cacheCount(), 256);
    BundleManager::UnloadAssetBundles(name(0));
    EXPECT_EQ(BundleManager::cacheCount(), 0);

    // Loaded one level at a time from the bottom, it grows as deep as the manifest goes; finishing
    // it at once and releasing it walk the whole depth.
    for (int i = kChain - 1; i > 0; --i) BundleManager::LoadAsync(name(i));
    auto top = BundleManager::LoadTask(name(0));
    EXPECT_TRUE(top->isDone());
    EXPECT_EQ(BundleManager::taskCount(), 0);
    EXPECT_EQ(BundleManager::cacheCount(), kChain);
    for (int i = 1; i < kChain; ++i) BundleManager::UnloadAssetBundles(name(i));  // each keeps its parent's
    EXPECT_EQ(Count(name(kChain - 1)), 1);
    BundleManager::UnloadAssetBundles(name(0));
    EXPECT_EQ(BundleManager::cacheCount(), 0);

    BundleManager::manifest = nullptr;
}
