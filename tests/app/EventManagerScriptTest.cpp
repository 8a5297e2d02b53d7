// The event bus from the scripts: script listeners, EVTM.dispatch, events from other threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "engine/core/Log.h"
#include "support/ScriptHost.h"

using namespace HostFramework;

namespace {

// Joins a script state to the event bus. The runtime is declared before the script host, so it is
// built first and destroyed last. The global evtm made in SetUp is the same bus that the C++ side
// holds in the member bus, which lets each test dispatch from either side and watch the effect on
// the other.
class EventManagerScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppFacade::Instance().AddManager<EventManager>("EventManager");
        bus = AppFacade::eventManager();
        EventManager::AttachScripts(*host.state);
        host.Eval("evtm = HostFramework.LuaHelper.GetEventManager()");
    }
    // Runs before the members are destroyed, so the scripts are detached while the host object
    // still exists.
    void TearDown() override { EventManager::DetachScripts(); }

    Engine::Runtime rt;
    TestSupport::ScriptHost host{rt};
    EventManager* bus = nullptr;
};

// Covers the chain rules as scripts see them. The first dispatch runs onText twice because it was
// registered twice, and one unregistration leaves one copy for "b".
TEST_F(EventManagerScriptTest, ScriptListenersRunPerRegistrationAndUnregisterOneAtATime) {
    host.Eval(R"(
        seen = {}
        function onText(p) seen[#seen + 1] = "t:" .. tostring(p) end
        function onInt(p) seen[#seen + 1] = "i:" .. tostring(p) end
        evtm:RegisterEvent("hit", onText)
        evtm:RegisterEvent("hit", onText)
        evtm:RegisterEvent(7, onInt)
    )");
    bus->DispatchEvent(std::string("hit"), std::string("a"));
    host.Eval("evtm:UnregisterEvent('hit', onText); evtm:DispatchEvent('hit', 'b'); evtm:DispatchEvent(7, 3)");
    // Clear drops the integer id 7, so the value 4 leaves no trace, while the text id "hit" stays
    // and its listener gets nil for the missing parameter.
    host.Eval("evtm:Clear(); evtm:DispatchEvent(7, 4); evtm:DispatchEvent('hit')");
    host.Eval("evtm:UnregisterEvent('hit', onText); evtm:DispatchEvent('hit', 'gone')");
    EXPECT_EQ(host.Eval("return table.concat(seen, ',')").AsText(), "t:a,t:a,t:b,i:3,t:nil");
    EXPECT_TRUE(host.Eval("return evtm == HostFramework.AppFacade.eventManager and evtm.IsMainThread").AsBool());
}

TEST_F(EventManagerScriptTest, EveryEventAlsoReachesEvtmDispatchWithItsIdAndParameter) {
    host.Eval(R"(
        got = {}
        EVTM = { dispatch = function(id, p) got[#got + 1] = type(id) .. ":" .. tostring(id) .. "=" .. tostring(p) end }
        local t = {}
        evtm:RegisterEvent("tbl", function(p) same = (p == t) end)
        evtm:DispatchEvent("tbl", t)
        evtm:DispatchEvent(5, 2.5)
    )");
    bus->DispatchEvent(std::string("host"), std::string("text"));
    bus->DispatchEvent(9, int32_t(42));
    EXPECT_TRUE(host.Eval("return same").AsBool()) << "a script table reaches a script listener as itself";
    // Joining starts at the second entry because the first holds the printed form of a table,
    // whose address differs from run to run.
    EXPECT_EQ(host.Eval("return table.concat(got, ',', 2)").AsText(), "number:5=2.5,string:host=text,number:9=42");

    // A dispatcher error reaches whoever dispatched; a missing one is skipped.
    host.Eval("EVTM.dispatch = function() error('dispatch failed') end");
    // The same failure surfaces in the form each side expects: a C++ caller catches Lua::Error,
    // while a script caller sees pcall return false.
    EXPECT_THROW(bus->DispatchEvent(1), Lua::Error);
    EXPECT_FALSE(host.Eval("return pcall(evtm.DispatchEvent, evtm, 1)").AsBool());
    host.Eval("EVTM = nil");
    EXPECT_NO_THROW(bus->DispatchEvent(1));
}

TEST_F(EventManagerScriptTest, EventsFromManyThreadsReachTheScriptsInTheNextFrameOnTheMainThread) {
    host.Eval(R"(
        count, offMain, viaDispatch = 0, 0, 0
        evtm:RegisterEvent("work", function(p)
            count = count + 1
            if not evtm.IsMainThread then offMain = offMain + 1 end
        end)
        EVTM = { dispatch = function(id) if id == "work" then viaDispatch = viaDispatch + 1 end end }
    )");
    constexpr int kThreads = 8, kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            // Off the main thread a dispatch just queues the event, so no worker enters the script
            // state. The one frame step then delivers all 8 * 250 = 2000 events.
            for (int i = 0; i < kEach; ++i) bus->DispatchEvent(std::string("work"), i);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(host.Eval("return count").AsNumber(), 0) << "nothing is delivered before the frame step";
    rt.StepFrames(1);
    EXPECT_EQ(host.Eval("return count").AsNumber(), kThreads * kEach);
    EXPECT_EQ(host.Eval("return viaDispatch").AsNumber(), kThreads * kEach);
    EXPECT_EQ(host.Eval("return offMain").AsNumber(), 0);
}

TEST_F(EventManagerScriptTest, AfterTheStateClosesItsListenersAndDispatcherAreSkipped) {
    host.Eval("EVTM = { dispatch = function() error('must not run') end }; evtm:RegisterEvent('x', function() error('nor this') end)");
    int hostCalls = 0;
    bus->RegisterEvent(std::string("x"), EventCallback([&](const std::any&) { ++hostCalls; }));
    // Closing the state with its listener and dispatcher still registered is the point here. Both
    // would raise an error if they ran, and the C++ listener on the same id must still get its
    // call.
    host.state->Dispose();
    EXPECT_NO_THROW(bus->DispatchEvent(std::string("x")));
    EXPECT_EQ(hostCalls, 1);
}

}  // namespace
