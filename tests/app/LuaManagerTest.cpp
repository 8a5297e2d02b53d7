// The script host: start, files, function calls, the frame driver, waits and closing.
#include "LuaHostFixture.h"
#include "app/EventManager.h"
#include "app/LuaFrameDriver.h"
#include "app/UtilCallMethod.h"

#include <thread>

using namespace HostFramework;
using LuaHostTest::HostFixture;

namespace {

// A wait handle that ends when the test sets done, so a script can be held at it for as many
// frames as needed.
struct Job : Engine::Waitable {
    bool done = false;
    bool IsDone() const override { return done; }
};

// What the scripts report to the test, closing interpreters included.
std::vector<std::string> seen;

Lua::Registration reg([] {
    Lua::Class<Job>("Test.HostJob").Constructor<>();
    Lua::StaticClass("Test.Seen").Static("Add", [](const std::string& what) { seen.push_back(what); });
});

class LuaManagerTest : public HostFixture {};

TEST_F(LuaManagerTest, StartOpensNativeModulesPatternsAndPrelude) {
    Engine::LogCapture log;
    lua->InitStart();
    EXPECT_TRUE(log.Contains("LuaState start"));
    const std::string data = rt.app().persistentDataPath + "/data/Lua";
    // The order is the search order: the persistent data folder comes before the package, so a
    // patched script hides the packaged one of the same name.
    EXPECT_EQ(Lua::SearchPaths::List(), (std::vector<std::string>{data + "/?.lua", data + "/Binding/?.lua", "Lua/?.lua",
                                                                    "Lua/Binding/?.lua"}));
    // 6 is 110 and 3 is 011 in binary, so the common bit gives 2.
    EXPECT_TRUE(Eval("return type(lpeg.P) == 'function' and bit.band(6, 3) == 2").AsBool());
    // Reads package.loaded instead of calling require, which shows that the start itself loaded
    // these modules.
    EXPECT_TRUE(Eval("return package.loaded['cjson'].encode({1}) == '[1]' and package.loaded['cjson.safe'] ~= nil").AsBool());
    EXPECT_TRUE(Eval("return require('socket.core') ~= nil and require('mime.core') ~= nil").AsBool());
    EXPECT_TRUE(Eval("return package.loaded['dependencies'] ~= nil and UpdateBeat ~= nil and Wait ~= nil").AsBool());
    EXPECT_TRUE(Eval("return HostFramework.LuaManager ~= nil and HostFramework.Util.CallMethod ~= nil").AsBool());
    EXPECT_TRUE(Eval("return type(HostFramework.FirebaseManager.GetInstance) == 'function' and "
                     "HostFramework.LoadManager.FileExists('Lua/Binding/Beat.lua') and "
                     "HostFramework.AppFacade.Instance ~= nil and HostFramework.AppFacade():HasCommand('none') == false and "
                     "HostFramework.LuaHelper.GetResManager() ~= nil")
                    .AsBool());
    ASSERT_NE(lua->loop, nullptr);
    // A second start builds a new state; the patterns stay listed once.
    lua->InitStart();
    // Two starts with four patterns each must still leave four, not eight.
    EXPECT_EQ(Lua::SearchPaths::List().size(), 4u);
}

TEST_F(LuaManagerTest, DoFileFindsPatchedModulesFirstAndNamesEveryCandidateWhenMissing) {
    Script("Mod.lua", "which = 'packaged'");
    lua->InitStart();
    lua->DoFile("Mod");
    EXPECT_EQ(Eval("return which").AsText(), "packaged");
    Patch("Mod.lua", "which = 'patched'");
    // DoFile searches and runs the file again on each call, so a patch that arrives after the
    // first call takes effect without a restart.
    lua->DoFile("Mod");
    EXPECT_EQ(Eval("return which").AsText(), "patched");

    const std::string data = rt.app().persistentDataPath + "/data/Lua";
    // Caught by hand because the whole message is compared: one line for each search pattern, in
    // search order. FAIL covers the case where nothing is thrown.
    try {
        lua->DoFile("Missing");
        FAIL();
    } catch (const Lua::Error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open Missing: No such file or directory"
                                         "\n\tno file '" + data + "/Missing.lua'"
                                         "\n\tno file '" + data + "/Binding/Missing.lua'"
                                         "\n\tno file 'Lua/Missing.lua'"
                                         "\n\tno file 'Lua/Binding/Missing.lua'");
    }
    // The file is found this time but does not compile; the caller gets the same exception type as
    // for a missing one.
    Script("Broken.lua", "this is not lua");
    EXPECT_THROW(lua->DoFile("Broken"), Lua::Error);
}

TEST_F(LuaManagerTest, CallFunctionFormsAndTheClosedHost) {
    lua->InitStart();
    Eval("M = { calls = 0 }; function M.Sum(a, b) M.calls = M.calls + 1; return a + b, 'x' end");
    // All results of the Lua function come back: 2 + 3 = 5 and the string 'x', hence a size of 2.
    auto r = lua->CallFunction("M.Sum", {Lua::Value(2), Lua::Value(3)});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].AsNumber(), 5);
    Engine::LogCapture log;
    // A missing function is logged and gives an empty result, whereas an error raised inside a
    // function that exists is thrown to the caller. Code that indexes the result has to allow for
    // the empty case.
    EXPECT_TRUE(lua->CallFunction("M.Nope", {Lua::Value(1)}).empty());
    EXPECT_TRUE(log.Contains("Lua function M.Nope not exists"));
    EXPECT_NO_THROW(lua->CallFunction("M.Nope"));
    Eval("function M.Fail() error('script failed') end");
    EXPECT_THROW(lua->CallFunction("M.Fail"), Lua::Error);

    // Util.CallMethod: the two-argument form logs every failure.
    CallMethodLua("M", "Fail");
    EXPECT_TRUE(log.Contains("CallMethod Lua: "));
    EXPECT_TRUE(log.Contains("script failed"));
    EXPECT_EQ(CallMethodLua("M", "Sum", {Lua::Value(1), Lua::Value(1)})[0].AsNumber(), 2);
    // The same call made from a script: 4 + 5 = 9 comes back through the host.
    EXPECT_EQ(Eval("return HostFramework.Util.CallMethod('M', 'Sum', 4, 5)").AsNumber(), 9);

    lua->Close();
    // Close sets both pointers to null, and later calls on the host throw NullReference instead of
    // reaching a closed state.
    EXPECT_EQ(lua->lua, nullptr);
    EXPECT_EQ(lua->loop, nullptr);
    lua->Close();  // closing again only stops routines
    EXPECT_THROW(lua->DoFile("Mod"), Engine::NullReference);
    EXPECT_THROW(lua->CallFunction("M.Sum"), Engine::NullReference);
    // Emptied so that the next match can only come from the call on the closed host.
    log.Clear();
    CallMethodLua("Game", "OnInitOK");
    EXPECT_TRUE(log.Contains("CallMethod Lua: Object reference not set to an instance of an object"));
}

TEST_F(LuaManagerTest, ClearMemoryCollectsTheScriptHostFromAnyCaller) {
    lua->InitStart();
    Lua::SearchPaths::AddPath(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding");
    Lua::State other;  // a second state, as a test or a tool makes
    other.BindClasses();
    other.Start();
    Eval("weak = setmetatable({}, {__mode = 'v'}); weak[1] = {}");
    other.DoString("HostFramework.Util.ClearMemory()");
    EXPECT_TRUE(Eval("return weak[1] == nil").AsBool());
    lua->Close();
    EXPECT_NO_THROW(other.DoString("HostFramework.Util.ClearMemory()"));  // a host with no state
}

TEST_F(LuaManagerTest, FrameDriverRunsTheBeatsAndSurvivesTheirErrors) {
    lua->InitStart();
    // Entries show which beat ran and with what: "u" carries game and real frame time, "f" the
    // fixed step, "l" marks the late update.
    Eval(R"(
        log = {}
        UpdateBeat:Add(function(dt, udt) log[#log + 1] = string.format("u%.2f/%.2f", dt, udt) end)
        LateUpdateBeat:Add(function() log[#log + 1] = "l" end)
        FixedUpdateBeat:Add(function(step) log[#log + 1] = string.format("f%.2f", step) end)
    )");
    rt.Step(0.02);  // the driver starts in its first frame, after that frame's physics steps
    Eval("log = {}");
    // At half speed a real step of 0.04 is 0.02 of game time: one fixed step of 0.02, then an
    // update with 0.02/0.04, then the late update.
    rt.clock().timeScale = 0.5;
    rt.Step(0.04);
    EXPECT_EQ(Eval("return table.concat(log, ',')").AsText(), "f0.02,u0.02/0.04,l");
    // The handle returned by Add is kept in boom, because Remove needs it to take out just the
    // failing handler.
    Eval("log = {}; boom = UpdateBeat:Add(function() error('beat failed') end)");
    Engine::LogCapture capture;
    rt.Step(0.02);
    EXPECT_TRUE(capture.Contains("beat failed"));
    Eval("UpdateBeat:Remove(boom); log = {}");
    rt.Step(0.02);
    // This frame adds only 0.01 of game time, so a fixed step need not be due; the check looks for
    // the update entry alone.
    EXPECT_NE(Eval("return table.concat(log, ',')").AsText().find("u"), std::string::npos);
}

TEST_F(LuaManagerTest, FrameDriverDrainsReferencesReleasedOffTheMainThread) {
    lua->InitStart();
    Eval("held = {}");
    Lua::Table t = lua->lua->GetTable("held");
    // The reference moves into the thread and is released there, away from the main thread. The
    // lambda is mutable because Reset changes its captured copy.
    std::thread([moved = std::move(t)]() mutable { moved.Reset(); }).join();
    rt.Step(0.02);
    // Returns how many releases were still waiting; 0 means that the frame before had handled
    // them.
    EXPECT_EQ(lua->lua->DrainReleases(), 0u);  // the frame took it already
}

TEST_F(LuaManagerTest, BusEventsReachEvtmDispatchWhileTheStateExists) {
    auto& facade = AppFacade::Instance();
    facade.AddManager<EventManager>("EventManager");
    auto* events = facade.GetManager<EventManager>("EventManager");
    lua->InitStart();
    // EVTM is set after the host has started, so the dispatch table is looked up when an event
    // arrives. Event ids may be text or numbers, and an event without a payload arrives with nil.
    Eval("got = {}; EVTM = { dispatch = function(id, p) got[#got + 1] = tostring(id) .. '=' .. tostring(p) end }");
    events->DispatchEvent("ui_lua_start");
    events->DispatchEvent(7, std::string("seven"));
    EXPECT_EQ(Eval("return table.concat(got, ',')").AsText(), "ui_lua_start=nil,7=seven");
    lua->Close();
    // The event manager outlives the Lua state, so events sent after Close must not try to enter
    // it.
    EXPECT_NO_THROW(events->DispatchEvent("after close"));
}

TEST_F(LuaManagerTest, MissingBeatTableStopsTheDriver) {
    // Replaces the copied prelude file before the start, so UpdateBeat exists but LateUpdateBeat
    // does not.
    Script("Binding/Beat.lua", "UpdateBeat = { Fire = function() ran = true end }");
    lua->InitStart();
    Engine::LogCapture log;
    rt.StepFrames(3, 0.02);
    EXPECT_TRUE(log.Contains("Lua table LateUpdateBeat not exists"));
    // Fire was never called although UpdateBeat was there: the driver needs all its tables before
    // it runs any beat.
    EXPECT_FALSE(Eval("return ran").AsBool());
    // The driver removes itself after the failure, so later frames do not repeat it.
    EXPECT_EQ(managers->GetComponent<LuaFrameDriver>(), nullptr);
}

TEST_F(LuaManagerTest, WaitHelpersRunOnTheHostsRoutinesAndStopWithIt) {
    lua->InitStart();
    auto job = std::make_shared<Job>();
    lua->lua->SetGlobal("job", job);
    // One coroutine passes through four kinds of wait and notes each one it gets past, so the
    // length of steps tells where it is held.
    Eval(R"(
        steps = {}
        Wait.Start(function()
            Wait.Frames(2); steps[#steps + 1] = "frames@" .. Engine.Time.frameCount
            Wait.Seconds(0.1); steps[#steps + 1] = "seconds"
            Wait.FixedSteps(2); steps[#steps + 1] = "fixed"
            Wait.Handle(job); steps[#steps + 1] = "handle"
        end)
    )");
    const int64_t start = rt.clock().frameCount;
    rt.StepFrames(2, 0.02);
    EXPECT_EQ(Eval("return steps[1]").AsText(), "frames@" + std::to_string(start + 2));
    // Four frames make 0.08 seconds, short of the 0.1 asked for, so the count stays at 1.
    rt.StepFrames(4, 0.02);
    EXPECT_EQ(Eval("return #steps").AsNumber(), 1);
    // Now 0.16 seconds have passed since the first wait ended, which covers the 0.1 seconds and
    // the two fixed steps after it.
    rt.StepFrames(4, 0.02);
    EXPECT_EQ(Eval("return table.concat(steps, ',', 2)").AsText(), "seconds,fixed");
    // Further frames alone do not help: the coroutine stays at the handle until done is set.
    rt.StepFrames(3, 0.02);
    EXPECT_EQ(Eval("return #steps").AsNumber(), 3);
    job->done = true;
    rt.Step(0.02);
    EXPECT_EQ(Eval("return steps[4]").AsText(), "handle");

    // A handle that is done already: the coroutine yields first and goes on at the end of the frame.
    Eval("early = 'waiting'; Wait.Start(function() Wait.Handle(job); early = 'done' end)");
    EXPECT_EQ(Eval("return early").AsText(), "waiting");
    rt.Step(0.02);
    EXPECT_EQ(Eval("return early").AsText(), "done");

    // This routine is still waiting when the host closes. Close has to drop it, or the next frame
    // would resume a coroutine whose state is gone; the two steps at the end would show that.
    Eval("stopped = 'no'; Wait.Start(function() Wait.Frames(1); stopped = 'ran' end)");
    lua->Close();
    EXPECT_EQ(rt.activeRoutineCount(), 0u);
    rt.StepFrames(2, 0.02);
}

// A coroutine the script resumed before its wait was over: the host's routine for that wait ends
// without touching it, neither once it has finished nor while it waits again.
TEST_F(LuaManagerTest, AWaitTheScriptCutShortResumesNothingWhenItEnds) {
    lua->InitStart();
    Engine::LogCapture log;
    Eval(R"(
        steps = {}
        local function note(s) steps[#steps + 1] = s .. "@" .. Engine.Time.frameCount end
        done = Wait.Start(function() Wait.Frames(1); note("done") end)
        again = Wait.Start(function() Wait.Frames(1); note("early"); Wait.Frames(3); note("again") end)
        coroutine.resume(done)
        coroutine.resume(again)
    )");
    const int64_t start = rt.clock().frameCount;
    const std::string at = "@" + std::to_string(start);
    rt.StepFrames(2, 0.02);
    EXPECT_EQ(Eval("return table.concat(steps, ' ')").AsText(), "done" + at + " early" + at);
    rt.StepFrames(1, 0.02);
    EXPECT_EQ(Eval("return steps[3]").AsText(), "again@" + std::to_string(start + 3));
    rt.StepFrames(2, 0.02);
    EXPECT_EQ(Eval("return #steps").AsNumber(), 3);
    EXPECT_FALSE(log.Contains("coroutine error"));
    EXPECT_EQ(rt.activeRoutineCount(), 0u);
}

// A script that closes, restarts or destroys the host it runs in, from each way the host enters the
// scripts. The host reads as closed at once (a start, as not yet asked for); the interpreter itself
// closes once the call has returned, in the next frame, which a finaliser of the old state reports.
TEST_F(LuaManagerTest, AScriptClosingOrRestartingItsOwnHostWaitsForItsCallToReturn) {
    AppFacade::Instance().AddManager<EventManager>("EventManager");
    struct Entry {
        const char* name;
        const char* arrange;  // makes `act` run from this entry
        void (*run)(Engine::Runtime&, LuaManager&);
    } entries[] = {
        {"host call", "", [](Engine::Runtime&, LuaManager& m) { m.lua->DoString("act()"); }},
        {"update beat", "UpdateBeat:Add(function() act() end)", [](Engine::Runtime& rt, LuaManager&) { rt.Step(0.02); }},
        {"late beat", "LateUpdateBeat:Add(function() act() end)", [](Engine::Runtime& rt, LuaManager&) { rt.Step(0.02); }},
        {"resumed wait", "Wait.Start(function() Wait.Frames(1); act() end)",
         [](Engine::Runtime& rt, LuaManager&) { rt.Step(0.02); }},
        {"finaliser", "local p = newproxy(true); getmetatable(p).__gc = function() act() end",
         [](Engine::Runtime&, LuaManager& m) { m.LuaGC(); }},
        {"bus event", "EVTM = { dispatch = function() act() end }",
         [](Engine::Runtime&, LuaManager&) { AppFacade::eventManager()->DispatchEvent("go"); }},
    };
    enum Act { Close, Start, Destroy };
    const std::pair<Act, const char*> acts[] = {
        {Close, "lm:Close()"},
        {Start, "lm:InitStart()"},
        {Destroy, "Engine.Object.DestroyImmediate(lm)"},
    };
    for (auto& entry : entries) {
        for (auto& [act, call] : acts) {
            SCOPED_TRACE(std::string(entry.name) + ": " + call);
            auto& facade = AppFacade::Instance();
            if (!facade.GetManager<LuaManager>("LuaManager")) {  // the last case destroyed it
                facade.RemoveManager("LuaManager");
                facade.AddManager<LuaManager>("LuaManager");
            }
            auto* host = facade.GetManager<LuaManager>("LuaManager");
            host->InitStart();
            rt.Step(0.02);  // the driver's first frame
            seen.clear();
            host->lua->DoString(std::string(R"(
                lm = Engine.SceneObject.Find("GameManager"):GetComponent("HostFramework.LuaManager")
                leftover = "old state"
                keep = newproxy(true)
                getmetatable(keep).__gc = function() Test.Seen.Add("closed") end
                function act()
                    )") + call + R"(
                    local ok, err = pcall(lm.DoFile, lm, "Nothing")
                    Test.Seen.Add(ok and "ran" or tostring(err))
                end
            )" + entry.arrange);
            const uint64_t generation = host->lua->Generation();
            Lua::Function old = host->lua->GetFunction("act");
            entry.run(rt, *host);
            ASSERT_EQ(seen.size(), 1u) << "the rest of the script ran";
            if (act == Start) {
                EXPECT_NE(seen[0].find("cannot open Nothing"), std::string::npos) << "the old state still runs";
                ASSERT_TRUE(host->lua);
                EXPECT_EQ(host->lua->Generation(), generation);
                EXPECT_TRUE(old);
            } else {
                const char* error = act == Close ? "Object reference not set" : "object has been destroyed";
                EXPECT_NE(seen[0].find(error), std::string::npos) << seen[0];
                EXPECT_FALSE(old) << "references into the closing state read as unset";
                if (act == Close) {
                    EXPECT_EQ(host->lua, nullptr);
                    EXPECT_EQ(host->loop, nullptr);
                } else {
                    EXPECT_EQ(managers->GetComponent<LuaManager>(), nullptr);
                }
            }
            rt.Step(0.02);
            EXPECT_EQ(seen.back(), "closed") << "the old interpreter is closed by the next frame";
            if (act == Start) {
                ASSERT_TRUE(host->lua);
                EXPECT_NE(host->lua->Generation(), generation);
                EXPECT_TRUE(host->lua->DoString("return leftover == nil")[0].AsBool());
                host->lua->DoString("beats = 0; UpdateBeat:Add(function() beats = beats + 1 end)");
                rt.StepFrames(2, 0.02);
                EXPECT_EQ(host->lua->DoString("return beats")[0].AsNumber(), 2) << "the new state's driver runs";
            }
            if (act != Destroy) host->Close();
        }
    }
}

// Closing and a start asked for by a running script keep the order they were asked in.
TEST_F(LuaManagerTest, ACloseAfterARestartFromTheSameScriptCallWins) {
    lua->InitStart();
    Eval("lm = Engine.SceneObject.Find('GameManager'):GetComponent('HostFramework.LuaManager'); lm:InitStart(); lm:Close()");
    EXPECT_EQ(lua->lua, nullptr);
    rt.StepFrames(2, 0.02);
    EXPECT_EQ(lua->lua, nullptr);

    lua->InitStart();
    Eval("lm = Engine.SceneObject.Find('GameManager'):GetComponent('HostFramework.LuaManager'); lm:Close(); lm:InitStart(); started = true");
    ASSERT_TRUE(lua->lua) << "the host was closed, so the start is at once";
    EXPECT_FALSE(Eval("return started").AsBool());
    rt.StepFrames(2, 0.02);
    EXPECT_TRUE(Eval("return UpdateBeat ~= nil").AsBool());
}

}  // namespace
