// A state disposed or destroyed by its owner while a script call runs in it: the call finishes on
// the interpreter, which closes in the next frame; references read as unset at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "lua/Lua.h"

namespace {

std::unique_ptr<Lua::State>* owner = nullptr;
std::vector<std::string> seen;

Lua::Registration reg([] {
    Lua::StaticClass("Test.StateOwner")
        .Static("Dispose", [] { (*owner)->Dispose(); })
        .Static("Drop", [] { owner->reset(); })
        .Static("Seen", [](const std::string& what) { seen.push_back(what); });
});

TEST(StateDispose, FromInsideARunningCallTheInterpreterClosesOnceTheCallHasReturned) {
    struct Case {
        const char* name;
        const char* action;  // what the script asks of its owner
        bool resumed;        // from a coroutine that the host resumes, else from a host call
    } cases[] = {
        {"dispose from a host call", "Dispose", false},
        {"destroy from a host call", "Drop", false},
        {"dispose from a resumed coroutine", "Dispose", true},
        {"destroy from a resumed coroutine", "Drop", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Runtime rt;
        auto state = std::make_unique<Lua::State>();
        state->BindClasses();
        owner = &state;
        seen.clear();
        state->DoString(std::string(R"(
            keep = newproxy(true)
            getmetatable(keep).__gc = function() Test.StateOwner.Seen("closed") end
            function act()
                Test.StateOwner.)") + c.action + R"(()
                local t = {}
                for i = 1, 1000 do t[i] = tostring(i) end  -- the interpreter still works
                Test.StateOwner.Seen("after " .. #t)
            end
            co = coroutine.create(function() coroutine.yield(); act() end)
            coroutine.resume(co)
        )");
        Lua::Function held = state->GetFunction("act");
        if (c.resumed) {
            lua_State* L = state->L();
            lua_getglobal(L, "co");
            Lua::Ref co(L, -1);
            lua_pop(L, 1);
            Lua::State* raw = state.get();
            EXPECT_FALSE(raw->Resume(co));
        } else {
            state->DoString("act()");
        }
        EXPECT_EQ(seen, std::vector<std::string>{"after 1000"});
        EXPECT_FALSE(held);
        EXPECT_THROW(held.Call(), Engine::NullReference);
        if (state) {
            EXPECT_TRUE(state->Disposed());
            EXPECT_FALSE(state->ScriptRunning());
            EXPECT_THROW(state->DoString("return 1"), Engine::NullReference);
        }
        rt.Step(0.02);
        EXPECT_EQ(seen, (std::vector<std::string>{"after 1000", "closed"}));
    }
    owner = nullptr;
}

}  // namespace
