// Script components: LuaBehaviour from a template, LuaButtonAssist, and script states (LuaProc).
#include <nlohmann/json.hpp>

#include "LuaHostFixture.h"
#include "app/LuaBehaviour.h"
#include "app/LuaButtonAssist.h"
#include "app/LuaProc.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"

using namespace HostFramework;
using LuaHostTest::HostFixture;

namespace {

// Script files have to be in place before InitStart and the calls table before the first Make,
// because the Panel hooks write to that global.
class ScriptComponents : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // The keys are the class name plus "_M": Make("Panel") is resolved through Panel_M. Odd_M
        // holds a number on purpose, to reach the error for an entry that is not a path.
        Script("App/Config/ModulesName.lua", "return { Panel_M = 'UI/Panel', Broken_M = 'UI/Broken', Odd_M = 42 }");
        // note adds self.title to the hook's name, so an entry such as "Awake:Hello" also proves
        // that the template's variables were set before that hook ran.
        Script("UI/Panel.lua", R"(
            local Panel = {}
            Panel.__index = Panel
            function Panel.new() return setmetatable({}, Panel) end
            local function note(self, what) calls[#calls + 1] = what .. ":" .. tostring(self.title) end
            function Panel:Awake(go) self.go = go; note(self, "Awake") end
            function Panel:Start() note(self, "Start") end
            function Panel:OnShow() note(self, "OnShow") end
            function Panel:OnHide() note(self, "OnHide") end
            function Panel:OnDestroy() note(self, "OnDestroy") end
            return Panel
        )");
        Script("UI/Broken.lua", R"(
            local B = {}
            B.__index = B
            function B.new() return setmetatable({}, B) end
            function B:OnShow() error("show failed") end
            return B
        )");
        lua->InitStart();
        Eval("calls = {}");
    }
    Engine::SceneObject* Make(const std::string& cls) {
        // cls is pasted into the JSON text without escaping, so it must be a plain name. The
        // variables cover a name with spaces around it, a blank name and a reference to the child
        // object Label.
        auto t = nlohmann::json::parse(R"({"name": "Panel", "children": [{"name": "Label"}],
            "components": [{"type": "HostFramework.LuaBehaviour", "fields": {"LuaClassName": ")" + cls + R"(",
              "variables": [{"name": " title ", "value": "Hello"}, {"name": "  ", "value": 1},
                            {"name": "label", "value": {"ref": "Label"}}]}}]})");
        return Engine::Types::Instantiate(t);
    }
    std::string Calls() { return Eval("return table.concat(calls, ',')").AsText(); }
};

TEST_F(ScriptComponents, BehaviourFromATemplateFollowsTheObjectsLife) {
    auto* panel = Make("Panel");
    // Awake and OnShow have run by the time Instantiate returns; Start waits for the first frame.
    EXPECT_EQ(Calls(), "Awake:Hello,OnShow:Hello");
    rt.Step(0.02);
    EXPECT_EQ(Calls(), "Awake:Hello,OnShow:Hello,Start:Hello");
    auto* b = panel->GetComponent<LuaBehaviour>();
    lua->lua->SetGlobal("b", b);
    // The reference arrives in the script as the child object itself, so its name can be read
    // directly.
    EXPECT_TRUE(Eval("return b.LuaObject.go == b.gameObject and b.LuaObject.label.name == 'Label'").AsBool());
    // The variables list keeps the name as written, spaces included, while the script object has
    // the value under the trimmed name title.
    EXPECT_EQ(Eval("return b.variables[1].name .. '=' .. b.variables[1].value").AsText(), " title =Hello");
    // Hiding first and destroying afterwards must give one OnHide, followed by OnDestroy; the
    // destruction does not report a second hide.
    panel->SetActive(false);
    Engine::Destroy(panel);
    rt.Step(0.02);
    EXPECT_EQ(Calls(), "Awake:Hello,OnShow:Hello,Start:Hello,OnHide:Hello,OnDestroy:Hello");
}

TEST_F(ScriptComponents, HookErrorsAreLoggedAndTheGameGoesOn) {
    // The capture has to exist before Make, since OnShow already fails during the instantiation.
    Engine::LogCapture log;
    auto* obj = Make("Broken");
    EXPECT_TRUE(log.Contains("CallLuaFunction error: func = OnShow object = Panel msg = "));
    EXPECT_TRUE(log.Contains("show failed"));
    rt.Step(0.02);
    EXPECT_FALSE(obj->IsDestroyed());
    // A class the module table does not name fails in the require of its (missing) path; one
    // whose entry is not a path is an invalid cast. Both are logged by the engine's barrier.
    log.Clear();
    Make("Unknown");
    EXPECT_TRUE(log.Contains("string expected, got nil"));
    log.Clear();
    Make("Odd");
    EXPECT_TRUE(log.Contains("Odd_M is not a module path"));
}

TEST_F(ScriptComponents, BehaviourWithoutClassWaitsForAScriptObject) {
    auto* go = Engine::SceneObject::Create("Bare");
    auto* b = go->AddComponent<LuaBehaviour>();
    EXPECT_FALSE(b->LuaObject());
    lua->lua->SetGlobal("b", b);
    // Init takes a ready table in place of a class and calls its Awake with the scene object,
    // which is why the entry ends in the object's name, Bare.
    Eval("b:Init({ Awake = function(self, go) calls[#calls + 1] = 'init:' .. go.name end })");
    EXPECT_EQ(Calls(), "init:Bare");
}

TEST_F(ScriptComponents, ButtonAssistForwardsClicksUntilDestroyed) {
    auto* go = Engine::SceneObject::Create("Btn");
    auto* button = go->AddComponent<Engine::UI::Button>();
    auto* assist = go->AddComponent<LuaButtonAssist>();
    lua->lua->SetGlobal("assist", assist);
    button->Press();  // no callback yet: nothing happens
    // The callback can be set at any time after the component was added; both presses that follow
    // reach it, so clicks ends at 2.
    Eval("clicks = 0; assist.OnClick = function() clicks = clicks + 1 end");
    button->Press();
    button->Press();
    EXPECT_EQ(Eval("return clicks").AsNumber(), 2);
    // The component takes its listener off the button when it goes, so that a later press has
    // nothing left to call.
    Engine::DestroyImmediate(assist);
    EXPECT_EQ(button->onClick.ListenerCount(), 0u);
}

TEST_F(ScriptComponents, ScriptStatesForwardToTheirTableAndLogTheirErrors) {
    // Here the game manager is added as a component first and then registered by pointer, so the
    // test keeps gm for direct checks.
    auto* gm = managers->AddComponent<GameManager>();
    AppFacade::Instance().AddManager("GameManager", gm);
    // Each hook leaves an entry such as "A.onBegin#0": state name, hook name and the length of
    // args. Taking the length of nil would raise an error, so "#0" also shows that the hook was
    // given an empty table. The extra table is copied last and can add hooks or replace them.
    Eval(R"(
        trace = {}
        local function state(name, extra)
            local s = { __cname = name }
            for _, f in ipairs({ "onBegin", "process", "onEnd" }) do
                s[f] = function(self, args) trace[#trace + 1] = name .. "." .. f .. "#" .. #args end
            end
            for k, v in pairs(extra or {}) do s[k] = v end
            return s
        end
        A = state("A", { fixedUpdate = function() error("fixed failed") end })
        A2 = state("A")
        B = state("B")
    )");
    Engine::LogCapture log;
    lua->lua->SetGlobal("gm", gm);
    Eval("gm:ChangeLuaState(A, false)");
    // Enough frames for the state to become current and for a fixed update to run, whose error is
    // logged while the state stays current.
    rt.StepFrames(2, 0.02);
    EXPECT_EQ(gm->CurrentStateName(), "A");
    EXPECT_TRUE(log.Contains("LuaProc error: func = fixedUpdate LuaClassName = A msg = "));
    Eval("gm:ChangeLuaState(A2, false)");  // same name: ignored
    rt.Step(0.02);
    Eval("gm:ChangeLuaState(B, false)");
    rt.Step(0.02);
    EXPECT_EQ(gm->CurrentStateName(), "B");
    const std::string trace = Eval("return table.concat(trace, ',')").AsText();
    EXPECT_EQ(trace.find("A2"), std::string::npos);
    EXPECT_NE(trace.find("A.onBegin#0"), std::string::npos);
    // The order within a change: the old state ends, the new one gets its process call, and its
    // onBegin comes after that. Scripts must not count on onBegin having run before the first
    // process.
    EXPECT_NE(trace.find("A.onEnd#0,B.process#0,B.onBegin#0"), std::string::npos) << trace;
    EXPECT_EQ(Eval("return gm:CurrentStateName()").AsText(), "B");
    // Lua compares tables by identity, so the state holds the script's own table and not a copy.
    EXPECT_TRUE(Eval("return gm:CurrentState().LuaObject == B").AsBool());
}

// The module table closes the host while a behaviour reads it, when it loads or when the class's
// entry is looked up: the behaviour's creation fails as a null reference, and the interpreter goes
// once the frame has come round.
TEST_F(ScriptComponents, AModuleTableThatClosesTheHostFailsTheBehavioursCreation) {
    const std::string close = "Engine.SceneObject.Find('GameManager'):GetComponent('HostFramework.LuaManager'):Close()";
    for (const std::string& table : {close + "; return { Panel_M = 'UI/Panel' }",
                                     "return setmetatable({}, { __index = function() " + close + "; return 'UI/Panel' end })"}) {
        SCOPED_TRACE(table);
        Script("App/Config/ModulesName.lua", table);
        if (!lua->lua) lua->InitStart();
        Engine::LogCapture log;
        auto* panel = Make("Panel");
        EXPECT_TRUE(log.Contains("Object reference not set to an instance of an object"));
        EXPECT_FALSE(panel->GetComponent<LuaBehaviour>()->LuaObject());
        EXPECT_EQ(lua->lua, nullptr);
        rt.Step(0.02);
    }
}

}  // namespace
