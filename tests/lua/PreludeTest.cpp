// The prelude scripts: beat tables and the wait helpers of script coroutines.
#include <deque>

#include "LuaTestSupport.h"
#include "engine/core/Log.h"

namespace {

// A wait handle whose flag stays false through the test, so the coroutine can only move on because
// the test calls Resume, not because the job reports itself done.
struct Job : Engine::Waitable {
    bool done = false;
    bool IsDone() const override { return done; }
};

Lua::Registration reg([] { Lua::Class<Job>("Test.Job").Constructor<>(); });

// Records waits; the test decides when each one is over.
struct RecordingHost : Lua::WaitHost {
    struct Pending {
        Kind kind;
        double amount;
        Lua::HostObject handle;
        Lua::Waiter co;
    };
    std::deque<Pending> waits;
    void BeginWait(Kind kind, double amount, const Lua::HostObject& handle, Lua::Waiter co) override {
        waits.push_back({kind, amount, handle, std::move(co)});
    }
};

class Prelude;
Prelude* current = nullptr;

class Prelude : public LuaTest::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        state->SetWaitHost(&host);
        state->Start();
        current = this;
    }
    void TearDown() override {
        current = nullptr;
        ScriptTest::TearDown();
    }

public:
    RecordingHost host;
    // The host ending wait number n (from 1), as its routine would.
    bool EndWait(size_t n) { return state->Resume(host.waits.at(n - 1).co); }
};

// Lets a script end a recorded wait from inside a coroutine, where no frame of the host could.
Lua::Registration hostReg([] { Lua::StaticClass("Test.Host").Static("EndWait", [](int n) { return current->EndWait(size_t(n)); }); });

TEST_F(Prelude, BeatsCallListenersInOrderAndDropRemovedOnes) {
    Eval(R"(
        log = {}
        local obj = { tag = "o" }
        h1 = UpdateBeat:Add(function(dt, udt) log[#log + 1] = "f" .. dt .. "/" .. udt end)
        UpdateBeat:Add(function(self, dt) log[#log + 1] = self.tag .. dt
            if dt == 1 then UpdateBeat:Add(function() log[#log + 1] = "late" end) end end, obj)
    )");
    // Fire is fetched as a plain function, so the table goes in as the explicit first argument, as
    // a colon call in Lua would pass it.
    auto fire = [&](double dt, double udt) { state->GetTable("UpdateBeat").GetFunction("Fire").Call(state->GetTable("UpdateBeat"), dt, udt); };
    fire(1, 2);
    Eval("UpdateBeat:Remove(h1)");
    // The listener added during the first fire did not run in it. This second fire skips the
    // removed h1, calls the obj listener (o3) and then the added one (late), which leaves two
    // listeners.
    fire(3, 4);
    EXPECT_EQ(Eval("return table.concat(log, ',')").AsText(), "f1/2,o1,o3,late");
    EXPECT_EQ(Eval("return UpdateBeat:Count()").AsNumber(), 2);
    EXPECT_TRUE(Eval("return LateUpdateBeat ~= nil and FixedUpdateBeat ~= nil").AsBool());
}

TEST_F(Prelude, WaitsSuspendTheCoroutineUntilTheHostResumesIt) {
    auto job = std::make_shared<Job>();
    state->SetGlobal("job", job);
    Eval(R"(
        steps = {}
        Wait.Start(function(a)
            steps[#steps + 1] = a
            Wait.Seconds(0.5); steps[#steps + 1] = "s"
            Wait.Frames(); steps[#steps + 1] = "f"
            Wait.FixedSteps(3); steps[#steps + 1] = "p"
            Wait.Handle(job); steps[#steps + 1] = "h"
        end, "start")
    )");
    using K = Lua::WaitHost::Kind;
    // Wait.Frames() without an argument asks for 1 frame, and a handle wait carries the amount 0.
    const std::pair<K, double> expected[] = {{K::Seconds, 0.5}, {K::Frames, 1}, {K::FixedSteps, 3}, {K::Handle, 0}};
    for (auto& [kind, amount] : expected) {
        ASSERT_EQ(host.waits.size(), 1u);
        auto w = std::move(host.waits.front());
        // The entry leaves the queue before Resume, because Resume runs the script up to its next
        // wait, which records a new entry. Each round therefore finds exactly one.
        host.waits.pop_front();
        EXPECT_EQ(w.kind, kind);
        EXPECT_EQ(w.amount, amount);
        if (kind == K::Handle) {
            EXPECT_EQ(w.handle.As<Job>(), job.get());
        }
        const bool more = state->Resume(w.co);
        // Resume gives true while the coroutine has stopped at another wait. After the handle wait
        // it runs to its end, so the last round gives false.
        EXPECT_EQ(more, kind != K::Handle);
    }
    EXPECT_EQ(Eval("return table.concat(steps, ',')").AsText(), "start,s,f,p,h");
}

// The hosts count frames and steps in ints: what they get always fits, and NaN waits for nothing.
TEST_F(Prelude, WaitCountsReachTheHostInRange) {
    using K = Lua::WaitHost::Kind;
    const struct {
        const char* call;
        K kind;
        double amount;
    } cases[] = {
        {"Wait.Frames(1e300)", K::Frames, 2147483647.0}, {"Wait.FixedSteps(-5)", K::FixedSteps, 0},
        {"Wait.Frames(1/0)", K::Frames, 2147483647.0},   {"Wait.Seconds(1e300)", K::Seconds, 1e300},
    };
    for (auto& c : cases) {
        Eval(std::string("Wait.Start(function() ") + c.call + " end)");
        ASSERT_EQ(host.waits.size(), 1u) << c.call;
        EXPECT_EQ(host.waits.front().kind, c.kind) << c.call;
        EXPECT_EQ(host.waits.front().amount, c.amount) << c.call;
        host.waits.clear();
    }
    auto r = state->DoString("return pcall(function() Wait.Start(function() Wait.Frames(0/0) end) end)");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsText().find("not a number"), std::string::npos) << r[1].AsText();
    EXPECT_TRUE(host.waits.empty());
}

// The host ends a wait after the coroutine has gone on without it, or while it runs: nothing
// happens to the coroutine, and nothing is logged.
TEST_F(Prelude, AWaitThatIsOverOrNotTheCoroutinesOwnResumesNothing) {
    const struct {
        const char* name;
        const char* script;  // leaves its waits with the host; `note` records
        const char* first;   // the notes when the script has run
        std::vector<std::pair<size_t, const char*>> ends;  // the host ends wait n; the notes then
    } cases[] = {
        {"resumed by the script, ended",
         "co = Wait.Start(function() Wait.Frames(1); note('a') end); coroutine.resume(co)", "a", {{1, "a"}}},
        {"resumed by the script, waits again",
         "co = Wait.Start(function() Wait.Frames(1); note('a'); Wait.Frames(2); note('b') end); coroutine.resume(co)", "a",
         {{1, "a"}, {2, "a b"}, {2, "a b"}}},
        {"resumed by the script, yields on its own",
         "co = Wait.Start(function() Wait.Frames(1); note('a'); coroutine.yield(); note('b') end); coroutine.resume(co)", "a",
         {{1, "a"}}},
        {"two waits for one yield",
         "Wait.Start(function() local me = coroutine.running(); BindingNative.Wait(1, 1, me); BindingNative.Wait(1, 5, me);"
         " coroutine.yield(); note('a') end)", "",
         {{1, ""}, {2, "a"}, {1, "a"}}},
        {"ended from inside the coroutine itself",
         "Wait.Start(function() BindingNative.Wait(1, 1, coroutine.running()); note(tostring(Test.Host.EndWait(1))) end)", "false",
         {}},
        {"ended while the coroutine resumed another",
         "Wait.Start(function() BindingNative.Wait(1, 1, coroutine.running())"
         " coroutine.resume(coroutine.create(function() note(tostring(Test.Host.EndWait(1))) end)); note('outer') end)",
         "false outer", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.waits.clear();
        Engine::LogCapture log;
        Eval("notes = {}; function note(s) notes[#notes + 1] = s end");
        Eval(c.script);
        EXPECT_EQ(Eval("return table.concat(notes, ' ')").AsText(), c.first);
        for (auto& [n, notes] : c.ends) {
            EXPECT_FALSE(EndWait(n)) << "wait " << n;
            EXPECT_EQ(Eval("return table.concat(notes, ' ')").AsText(), notes) << "after wait " << n;
        }
        EXPECT_FALSE(log.Contains("coroutine error"));
    }
}

TEST_F(Prelude, WaitOutsideACoroutineAndCoroutineErrorsAreReported) {
    auto r = state->DoString("return pcall(Wait.Seconds, 1)");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsText().find("coroutine"), std::string::npos);
    r = state->DoString("return pcall(function() Wait.Start(function() Wait.Handle(42) end) end)");
    EXPECT_FALSE(r[0].AsBool());
    // 42 cannot be waited on. The error passes out of Wait.Start to the pcall before any wait is
    // recorded.
    EXPECT_TRUE(host.waits.empty());

    Eval("Wait.Start(function() Wait.Frames(1); error('after wait') end)");
    ASSERT_EQ(host.waits.size(), 1u);
    Engine::LogCapture log;
    // After a wait there is no calling script left to catch the error, so Resume gives false and
    // the message goes to the log.
    EXPECT_FALSE(state->Resume(host.waits.front().co));
    EXPECT_TRUE(log.Contains("after wait"));
}

}  // namespace
