#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

using namespace Engine;

namespace {

struct Host : Component {};

struct Guarded {
    bool* released;
    ~Guarded() { *released = true; }
};

// A coroutine keeps a reference parameter as a reference, so the caller's log must outlive the
// routine.
Routine<int> Child(std::vector<std::string>& log, int frames) {
    log.push_back("child start");
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    log.push_back("child end");
    co_return frames * 10;
}

Routine<> Parent(std::vector<std::string>& log, int frames) {
    log.push_back("parent start");
    int v = co_await Child(log, frames);
    log.push_back("parent got " + std::to_string(v));
}

class RoutineTest : public ::testing::Test {
protected:
    Runtime rt;
    // Declared after rt because members are initialised in order and Create, which takes no
    // Runtime, runs here.
    Host* host = SceneObject::Create("host")->AddComponent<Host>();
};

}  // namespace

TEST_F(RoutineTest, NestedRoutineGivesItsResultAndResumesTheParentInTheSameFrame) {
    std::vector<std::string> log;
    auto h = host->StartRoutine(Parent(log, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"})) << "runs to the first wait at start";
    rt.Step(0.01);
    // One of the child's two waits is over, and it logs nothing between them.
    EXPECT_EQ(log.size(), 2u);
    rt.Step(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent got 20"}));
    EXPECT_TRUE(h.IsDone());
}

TEST_F(RoutineTest, ChildThatNeverWaitsCompletesAtOnce) {
    std::vector<std::string> log;
    auto h = host->StartRoutine(Parent(log, 0));
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(log.back(), "parent got 0");
}

TEST_F(RoutineTest, WaitsFollowTheClock) {
    std::vector<std::string> log;
    // The captures live in the lambda object and not in the coroutine frame, so the lambda needs a
    // name that lasts as long as the routine may be resumed.
    auto timed = [&]() -> Routine<> {
        co_await Seconds(0.5);
        log.push_back("seconds@" + std::to_string(rt.clock().frameCount));
        co_await FixedStep();
        log.push_back("fixed@" + std::to_string(rt.clock().frameCount));
        co_await EndOfFrame();
        log.push_back("eof@" + std::to_string(rt.clock().frameCount));
        bool flag = false;
        int polls = 0;
        // The condition turns true on its third call, which fits one check in frame 6 and one in
        // each of frames 7 and 8.
        co_await Until([&] { return ++polls >= 3 || flag; });
        log.push_back("until@" + std::to_string(rt.clock().frameCount));
    };
    host->StartRoutine(timed());
    rt.StepFrames(4, 0.1);
    EXPECT_TRUE(log.empty());
    rt.Step(0.1);  // time reaches 0.5
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "seconds@5");
    rt.Step(0.1);  // the physics steps of frame 6 resume it, then the end of the same frame
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "fixed@6");
    EXPECT_EQ(log[2], "eof@6");
    rt.StepFrames(3, 0.1);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3], "until@8");
}

TEST_F(RoutineTest, StoppingWithTheHostDestroysTheFrameAndReleasesWhatItHeld) {
    bool released = false;
    bool finished = false;
    auto holder = [&]() -> Routine<> {
        Guarded g{&released};
        // The loop has no exit, so released can only be set by destroying the suspended frame with
        // g in it.
        for (;;) co_await NextFrame();
        finished = true;
    };
    auto h = host->StartRoutine(holder());
    rt.StepFrames(2);
    EXPECT_FALSE(released);
    Destroy(host);
    rt.Step(0.01);
    EXPECT_TRUE(released);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(rt.activeRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineAndDeactivationStopIt) {
    int ticks = 0;
    auto ticker = [&]() -> Routine<> {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    };
    auto h = host->StartRoutine(ticker());
    rt.StepFrames(3);
    // StartRoutine stops at the first wait without counting, so three frames give three ticks.
    EXPECT_EQ(ticks, 3);
    host->StopRoutine(h);
    rt.StepFrames(3);
    EXPECT_EQ(ticks, 3);
    host->StartRoutine(ticker());
    host->gameObject()->SetActive(false);
    rt.StepFrames(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogEntryAndReachesAWaitingParent) {
    LogCapture log;
    auto failing = []() -> Routine<int> {
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    };
    std::string caught;
    auto parent = [&]() -> Routine<> {
        try {
            co_await failing();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    host->StartRoutine(parent());
    // The same failure with no parent to catch it; this one makes the single log entry.
    host->StartRoutine(failing());
    rt.StepFrames(2);
    EXPECT_EQ(caught, "routine failed");
    EXPECT_EQ(log.Count("routine failed"), 1u) << "only the unhandled one is logged";
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnHost) {
    auto selfDestruct = [&]() -> Routine<> {
        co_await NextFrame();
        // Called from inside the running routine, which goes on to its next wait and is dropped
        // there. host must not be used after this.
        DestroyImmediate(host);
        co_await NextFrame();
        ADD_FAILURE() << "must not resume after its host is gone";
    };
    host->StartRoutine(selfDestruct());
    rt.StepFrames(3);
    EXPECT_EQ(rt.activeRoutineCount(), 0u);
}
