#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/Loom.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/PollUntil.h"

using namespace HostFramework;

namespace {

class LoomTest : public ::testing::Test {
protected:
    LoomTest() { Loom::Initialize(object); }
    // Members are built in the order they are declared, so the runtime exists before the scene
    // object is created, and both exist when the constructor body hands the object to Loom.
    Engine::Runtime rt;
    Engine::SceneObject* object = Engine::SceneObject::Create("GameManager");
};

}  // namespace

TEST_F(LoomTest, ImmediateActionsRunInTheNextStepAndActionsTheyQueueOneFrameLater) {
    ASSERT_NE(Loom::Current(), nullptr);
    Loom::Initialize(object);
    EXPECT_EQ(object->GetComponents<Loom>().size(), 1u) << "one queue per process";

    std::vector<std::string> order;
    // Queues from a second thread. The join makes sure both actions are in the queue before the
    // main thread looks at order.
    std::thread([&] {
        Loom::QueueOnMainThread([&] {
            order.push_back("a");
            // Queued while its batch is running, so it waits for the next frame. An action that
            // requeues itself therefore cannot keep one frame busy for ever.
            Loom::QueueOnMainThread([&] { order.push_back("queued by a"); });
        });
        Loom::QueueOnMainThread([&] { order.push_back("b"); });
    }).join();
    EXPECT_TRUE(order.empty());
    rt.Step(1.0 / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    rt.Step(1.0 / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "queued by a"}));
}

TEST_F(LoomTest, DelayedActionsRunWhenGameTimeReachesThem) {
    std::vector<int> ran;
    // Queued first but due last: the due time decides the frame, and list order counts only among
    // actions due in the same frame.
    Loom::QueueOnMainThread([&] { ran.push_back(2); }, 0.2f);
    Loom::QueueOnMainThread([&] { ran.push_back(1); }, 0.1f);
    Loom::QueueOnMainThread([&] { ran.push_back(3); }, 0.1f);
    rt.StepFrames(4, 0.02);  // game time 0.08
    EXPECT_TRUE(ran.empty());
    rt.StepFrames(2, 0.02);  // 0.12
    EXPECT_EQ(ran, (std::vector<int>{1, 3})) << "due items in list order";
    rt.StepFrames(5, 0.02);  // 0.22
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
}

TEST_F(LoomTest, AFailingActionDoesNotDropTheRestOfItsBatch) {
    Engine::LogCapture log;
    std::vector<int> ran;
    Loom::QueueOnMainThread([&] { ran.push_back(1); });
    Loom::QueueOnMainThread([] { throw std::runtime_error("action failed"); });
    Loom::QueueOnMainThread([&] { ran.push_back(3); });
    // The 0.01 delay is shorter than the 0.02 step, so the delayed batch runs in the same Step,
    // after the immediate one: 1, 3, then 4.
    Loom::QueueOnMainThread([] { throw std::runtime_error("delayed failed"); }, 0.01f);
    Loom::QueueOnMainThread([&] { ran.push_back(4); }, 0.01f);
    rt.Step(0.02);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(log.Contains("action failed"));
    EXPECT_TRUE(log.Contains("delayed failed"));
}

TEST_F(LoomTest, QueueingAfterTheQueueIsGoneDoesNotCrash) {
    Loom* loom = Loom::Current();
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    // A worker keeps queueing while the component goes away underneath it.
    std::thread worker([&] {
        while (!stop) {
            Loom::QueueOnMainThread([] {});
            Loom::QueueOnMainThread([] {}, 1.0f);
            ++calls;
        }
    });
    while (calls < 100) std::this_thread::yield();
    // Capturing starts before the destruction, so the first dropped action is already recorded.
    Engine::LogCapture log;
    Engine::DestroyImmediate(loom);
    // At most one round of the worker was under way at the destruction, so 100 more prove that it
    // went on queueing without a Loom.
    const int before = calls;
    while (calls < before + 100) std::this_thread::yield();
    stop = true;
    worker.join();
    EXPECT_EQ(Loom::Current(), nullptr);
    EXPECT_FALSE(Loom::initialized);
    EXPECT_TRUE(log.Contains("action dropped"));

    Loom::Initialize(object);
    bool ran = false;
    Loom::QueueOnMainThread([&] { ran = true; });
    rt.Step(1.0 / 60);
    EXPECT_TRUE(ran) << "a new queue works again";
}

TEST_F(LoomTest, RunAsyncRunsOnThePoolAndSwallowsErrors) {
    std::atomic<int> done{0};
    for (int i = 0; i < 20; ++i)
        Loom::RunAsync([&, i] {
            // Counted before the throw, so the ten failing actions with odd i also bring done up
            // to 20.
            done.fetch_add(1);
            if (i % 2) throw std::runtime_error("ignored");
        });
    // done rises while an action is still running, so the poll also waits for numThreads to fall
    // back to 0.
    TestSupport::PollUntil([&] { return done == 20 && Loom::numThreads == 0; }, nullptr, std::chrono::seconds(5));
    EXPECT_EQ(done, 20);
    EXPECT_EQ(Loom::numThreads, 0);
}
