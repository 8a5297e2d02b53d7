#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

using namespace Engine;

namespace {

using Calls = std::vector<std::string>;

TEST(MainThreadQueue, FramesFirstThenTimesEachInPostOrderAndWhatTheyPostWaits) {
    MainThreadQueue q;
    Calls ran;
    // ran is held by reference but s by value, since the action runs after note has returned.
    auto note = [&](std::string s) { return [&ran, s] { ran.push_back(s); }; };
    q.PostAfterSeconds(0.5, note("t0.5"));
    q.PostAfterFrames(2, note("f2"));
    q.Post(note("now"));
    q.PostAfterSeconds(0.1, note("t0.1"));
    q.PostAfterFrames(0, [&] {
        ran.push_back("f0");
        q.Post(note("posted by f0"));
        q.PostAfterSeconds(0, note("due at once, next drain"));
    });

    q.Drain(0.2);
    EXPECT_EQ(ran, (Calls{"now", "f0", "t0.1"}));
    q.Drain(0.3);
    EXPECT_EQ(ran, (Calls{"now", "f0", "t0.1", "f2", "posted by f0", "due at once, next drain"}));
    EXPECT_EQ(q.Pending(), 1u);
    q.Drain(0.6);  // seconds count from the last drained time
    EXPECT_EQ(ran.back(), "t0.5");
    EXPECT_EQ(q.Pending(), 0u);
}

TEST(MainThreadQueue, CancelDropsOneOwnersActionsAndAFailureStopsNothingElse) {
    MainThreadQueue q;
    LogCapture log;
    Calls ran;
    int ownerA = 0, ownerB = 0;
    // An owner is only an address to match. Cancel takes out a1 and the timed a2, and leaves the
    // action posted without an owner.
    q.Post([&] { ran.push_back("a1"); }, &ownerA);
    q.Post([&] { ran.push_back("b1"); }, &ownerB);
    q.Post([] { throw std::runtime_error("action failed"); });
    q.PostAfterSeconds(1, [&] { ran.push_back("a2"); }, &ownerA);
    q.PostAfterSeconds(1, [&] { ran.push_back("b2"); }, &ownerB);
    q.Cancel(&ownerA);
    q.Drain(2);
    EXPECT_EQ(ran, (Calls{"b1", "b2"}));
    EXPECT_TRUE(log.Contains("action failed"));

    q.Post([&] { ran.push_back("cleared"); });
    q.Clear();
    q.Drain(3);
    EXPECT_EQ(ran.size(), 2u);
}

struct UpdateRecorder : Component {
    ENGINE_TYPE_NAME("Test.UpdateRecorder")
public:
    Calls* calls = nullptr;
    void Update() override { calls->push_back("Update"); }
};

TEST(MainThreadQueue, TheRuntimeDrainsItsQueueOnceAFrameBeforeUpdateOnTheMainThread) {
    Runtime rt;
    Calls calls;
    SceneObject::Create("o")->AddComponent<UpdateRecorder>()->calls = &calls;
    rt.Step(1.0 / 60);  // Start
    calls.clear();

    constexpr int kThreads = 4, kEach = 200;
    const auto mainId = std::this_thread::get_id();
    int ran = 0;
    bool offMain = false;
    std::shared_ptr<MainThreadQueue> queue = rt.mainThreadQueue();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                queue->Post([&] {
                    offMain |= std::this_thread::get_id() != mainId;
                    // Marks only the first of the 800 actions, so calls shows where the drain
                    // falls without 800 entries.
                    if (ran++ == 0) calls.push_back("drain");
                });
        });
    for (auto& th : threads) th.join();
    queue->PostAfterSeconds(0.04, [&] { calls.push_back("after 0.04 s"); });  // due at 1/60 + 0.04
    EXPECT_EQ(ran, 0);

    rt.Step(1.0 / 60);
    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_FALSE(offMain);
    EXPECT_EQ(calls, (Calls{"drain", "Update"}));
    // The timed action is due at about 0.057. These frames are at 0.050, 0.067 and 0.083, so it
    // runs in the second, ahead of that frame's Update.
    rt.StepFrames(3, 1.0 / 60);
    EXPECT_EQ(calls, (Calls{"drain", "Update", "Update", "after 0.04 s", "Update", "Update"}));
}

}  // namespace
