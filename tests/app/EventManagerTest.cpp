#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/EventManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

using namespace HostFramework;

namespace {

class EventManagerTest : public ::testing::Test {
protected:
    // The dispatcher is static and outlives the fixture. Left in place, it would run in a later
    // test with references to locals that no longer exist.
    void TearDown() override { EventManager::SetScriptDispatch(nullptr); }

    // Declared before bus because members are initialised in order, and the initializer of bus
    // already creates a scene object.
    Engine::Runtime rt;
    EventManager* bus = Engine::SceneObject::Create("GameManager")->AddComponent<EventManager>();
};

}  // namespace

TEST_F(EventManagerTest, ChainsKeepOrderRepeatsAndRemoveTheLastOccurrence) {
    std::vector<std::string> calls;
    // The callbacks are kept in variables because unregistering needs the same callback that was
    // registered; a second lambda with equal code would not match.
    EventCallback a([&](const std::any& p) { calls.push_back("a" + std::to_string(std::any_cast<int>(p))); });
    EventCallback b([&](const std::any&) { calls.push_back("b"); });
    bus->RegisterEvent(7, a);
    bus->RegisterEvent(7, b);
    bus->RegisterEvent(7, a);
    bus->DispatchEvent(7, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "a1"}));

    calls.clear();
    // The chain is a, b, a. Taking out the last a leaves a, b, as the check expects; taking out
    // the first would have left b, a.
    bus->UnregisterEvent(7, a);
    bus->DispatchEvent(7, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b"})) << "the last occurrence went";

    // Text ids survive Clear, integer ids do not.
    calls.clear();
    bus->RegisterEvent(std::string("ui_lua_start"), b);
    bus->Clear();
    bus->DispatchEvent(7, 3);
    bus->DispatchEvent(std::string("ui_lua_start"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));

    // Removing the last listener removes the id; unknown ids and callbacks are ignored.
    bus->UnregisterEvent(std::string("ui_lua_start"), b);
    bus->UnregisterEvent(std::string("ui_lua_start"), b);
    bus->UnregisterEvent(99, a);
    calls.clear();
    bus->DispatchEvent(std::string("ui_lua_start"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, AListenerThatUnregistersDuringDispatchDoesNotDisturbIt) {
    std::vector<std::string> calls;
    EventCallback second([&](const std::any&) { calls.push_back("second"); });
    // Declared before it is assigned so that the lambda can capture the variable and pass its own
    // callback to UnregisterEvent.
    EventCallback first;
    first = EventCallback([&](const std::any&) {
        calls.push_back("first");
        bus->UnregisterEvent(1, first);
        bus->UnregisterEvent(1, second);
    });
    bus->RegisterEvent(1, first);
    bus->RegisterEvent(1, second);
    // The first dispatch still reaches second although first has just removed it, so a running
    // dispatch works through the chain as it was at the start. The next one finds no listeners,
    // hence two calls in all.
    bus->DispatchEvent(1);
    bus->DispatchEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EventManagerTest, EventsFromOtherThreadsArriveInTheNextFrameOnTheMainThreadAndNoneIsLost) {
    constexpr int kThreads = 8, kEach = 500;
    const auto mainId = std::this_thread::get_id();
    int intCount = 0, textCount = 0, scriptCount = 0;
    bool offMain = false;
    // Starting at -1 makes 0 the first number expected from each thread. A lost, repeated or
    // swapped event breaks the step of one and clears inOrder.
    std::vector<int> perThreadLast(kThreads, -1);
    bool inOrder = true;
    bus->RegisterEvent(5, EventCallback([&](const std::any& p) {
        offMain |= std::this_thread::get_id() != mainId;
        auto [t, i] = std::any_cast<std::pair<int, int>>(p);
        inOrder &= i == perThreadLast[t] + 1;
        perThreadLast[t] = i;
        ++intCount;
    }));
    bus->RegisterEvent(std::string("sys_tcp_disconnected"), EventCallback([&](const std::any&) { ++textCount; }));
    EventManager::SetScriptDispatch([&](const EventManager::EventId&, const std::any&) { ++scriptCount; });

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            EXPECT_FALSE(bus->IsMainThread());
            for (int i = 0; i < kEach; ++i) {
                bus->DispatchEvent(5, std::make_pair(t, i));
                // Every fifth round adds a text event, 100 per thread and 800 in all. With the
                // 4000 integer events the dispatcher must see 4800.
                if (i % 5 == 0) bus->DispatchEvent(std::string("sys_tcp_disconnected"));
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(intCount, 0) << "nothing is delivered before the frame step";

    rt.Step(1.0 / 60);
    EXPECT_EQ(intCount, kThreads * kEach);
    EXPECT_EQ(textCount, kThreads * kEach / 5);
    EXPECT_EQ(scriptCount, intCount + textCount) << "every event also goes to the scripts";
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(inOrder) << "each thread's events keep their order";
    EXPECT_TRUE(bus->IsMainThread());
}

TEST_F(EventManagerTest, AFailingListenerEndsTheStepAndTheRestWaitsForTheNextFrame) {
    int delivered = 0;
    bus->RegisterEvent(3, EventCallback([&](const std::any& p) {
        ++delivered;
        if (std::any_cast<int>(p) == 0) throw std::runtime_error("listener failed");
    }));
    // Sent from another thread so that the events are queued; on the main thread the first would
    // throw straight out of DispatchEvent.
    std::thread([&] {
        for (int i = 0; i < 3; ++i) bus->DispatchEvent(3, i);
    }).join();
    rt.Step(1.0 / 60);  // the engine logs the error of the step
    EXPECT_EQ(delivered, 1);
    // The failed event 0 is not delivered again. This step brings 1 and 2, which takes the count
    // from one to three.
    rt.Step(1.0 / 60);
    EXPECT_EQ(delivered, 3);
    EXPECT_THROW(bus->DispatchEvent(3, 0), std::runtime_error) << "on the main thread it reaches the caller";
}

TEST_F(EventManagerTest, ScriptDispatchSeesBothIdKinds) {
    std::vector<EventManager::EventId> ids;
    EventManager::SetScriptDispatch([&](const EventManager::EventId& id, const std::any&) { ids.push_back(id); });
    bus->DispatchEvent(42);
    bus->DispatchEvent(std::string("ui_lua_start"));
    EventManager::SetScriptDispatch(nullptr);
    // With the dispatcher removed, 43 must not show up among the recorded ids.
    bus->DispatchEvent(43);
    EXPECT_EQ(ids, (std::vector<EventManager::EventId>{42, std::string("ui_lua_start")}));
}
