// ProcInit over the sample package, the hooks of GameManager, and the soft restart.
#include "LuaHostFixture.h"
#include "app/ProcInit.h"
#include "app/ProcRestartHost.h"

using namespace HostFramework;

namespace {

// The hits are kept in C++ and not in a Lua table, so they can still be read after the Lua state
// has closed.
struct Probe {
    static inline std::vector<std::string> hits;
};

Lua::Registration reg([] {
    Lua::StaticClass("Test.Probe").Static("Hit", [](const std::string& what) { Probe::hits.push_back(what); });
});

class ProcInitTest : public LuaHostTest::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Points to the real sample instead of the temporary package. This still works after the
        // base SetUp because no Lua state has been started yet.
        rt.app().packagePath = std::string(SHELL_SOURCE_DIR) + "/sample/package";
        AppFacade::Instance().AddManager<GameManager>("GameManager");
        gm = AppFacade::gameManager();
        // hits is static and would otherwise carry entries over from an earlier test.
        Probe::hits.clear();
    }
    void StartScripts() {
        // ProcInit starts the Lua state, so lua->lua must be set after the two frames. The ASSERT
        // leaves only this helper, not the test that called it.
        gm->ChangeState(std::make_shared<ProcInit>(), false);
        rt.StepFrames(2, 0.02);
        ASSERT_TRUE(lua->lua);
        // Report the game's hooks to the test, keeping what the sample does.
        Eval(R"(for _, name in ipairs({ "OnDestroy", "OnEnterBackground", "OnEnterForeground" }) do
                    local original = Game[name]
                    Game[name] = function(...) Test.Probe.Hit(name); return original(...) end
                end)");
    }
    GameManager* gm = nullptr;
};

TEST_F(ProcInitTest, StartsTheSampleGameAndForwardsPauseAndResume) {
    StartScripts();
    EXPECT_TRUE(Eval("return Game.started").AsBool());
    EXPECT_TRUE(GameManager::initialize);
    rt.SetPaused(true);
    rt.SetPaused(false);
    EXPECT_EQ(Probe::hits, (std::vector<std::string>{"OnEnterBackground", "OnEnterForeground"}));
}

TEST_F(ProcInitTest, PauseBeforeTheGameIsInitialisedCallsNothing) {
    // No state was entered, so the initialize flag is still false from SetUp and the pause is not
    // passed on to scripts.
    rt.SetPaused(true);
    rt.SetPaused(false);
    EXPECT_TRUE(Probe::hits.empty());
}

TEST_F(ProcInitTest, AMissingGameModuleLeavesTheGameUninitialised) {
    // Back to the temporary package, which has the prelude but no Game module: the host can start,
    // and the failure comes from loading Game.
    rt.app().packagePath = (tmp / "package").string();
    Engine::LogCapture log;
    gm->ChangeState(std::make_shared<ProcInit>(), false);
    rt.StepFrames(2, 0.02);
    EXPECT_TRUE(log.Contains("cannot open Game: No such file or directory"));
    EXPECT_FALSE(GameManager::initialize);
    EXPECT_EQ(gm->CurrentStateName(), "ProcInit");
}

TEST_F(ProcInitTest, DestroyingTheManagerObjectTellsTheGameOnceAndClosesTheHost) {
    StartScripts();
    Engine::DestroyImmediate(managers);
    // Comparing the whole list also proves that the hook ran once and not a second time while the
    // rest was torn down.
    EXPECT_EQ(Probe::hits, std::vector<std::string>{"OnDestroy"});
    EXPECT_FALSE(GameManager::initialize);
    EXPECT_EQ(lua->lua, nullptr);
    rt.Step(0.02);
}

TEST_F(ProcInitTest, SoftRestartBuildsAFreshState) {
    StartScripts();
    // A global left in the old state; if it were still there after the restart, the state would
    // have been reused.
    Eval("leftover = 'old state'");
    const uint64_t oldGeneration = lua->lua->Generation();
    // Held across the restart on purpose: once its state has closed, the reference must test as
    // empty.
    Lua::Function old = lua->lua->GetFunction("Game.OnInitOK");
    // The scripts create the restart state and switch to it.
    Eval("HostFramework.AppFacade.gameManager:ChangeState(HostFramework.ProcRestartHost(), false)");
    rt.StepFrames(3, 0.02);
    EXPECT_EQ(Probe::hits, std::vector<std::string>{"OnDestroy"});
    EXPECT_FALSE(GameManager::initialize);
    EXPECT_EQ(lua->lua, nullptr);
    EXPECT_FALSE(old);
    // The restart stops in ProcUpdateClient and leaves the host closed, so the test enters
    // ProcInit itself to start again.
    EXPECT_EQ(gm->CurrentStateName(), "ProcUpdateClient");

    gm->ChangeState(std::make_shared<ProcInit>(), false);
    rt.StepFrames(2, 0.02);
    ASSERT_TRUE(lua->lua);
    EXPECT_NE(lua->lua->Generation(), oldGeneration);
    EXPECT_TRUE(Eval("return leftover == nil and Game.started").AsBool());
    EXPECT_TRUE(GameManager::initialize);
}

// The manager object's components destroyed by the scripts, from a host call and from inside the
// game manager's own per-frame call of a script state.
TEST_F(ProcInitTest, AScriptDestroyingTheGameManagerTellsTheGameOnceAndClosesTheHost) {
    for (const char* from : {"host call", "script state"}) {
        SCOPED_TRACE(from);
        auto& facade = AppFacade::Instance();
        if (!facade.GetManager<GameManager>("GameManager")) {  // the first round destroyed it
            facade.RemoveManager("GameManager");
            facade.AddManager<GameManager>("GameManager");
            gm = AppFacade::gameManager();
        }
        Probe::hits.clear();
        StartScripts();
        const std::string destroy = "Engine.Object.DestroyImmediate(HostFramework.AppFacade.gameManager)";
        if (std::string(from) == "host call") {
            Eval(destroy + "; after = HostFramework.AppFacade.gameManager");
        } else {
            Eval("HostFramework.AppFacade.gameManager:ChangeLuaState({ __cname = 'Doomed', process = function() " +
                 destroy + " end }, true)");
        }
        rt.StepFrames(2, 0.02);
        EXPECT_EQ(Probe::hits, std::vector<std::string>{"OnDestroy"});
        EXPECT_FALSE(GameManager::initialize);
        EXPECT_EQ(lua->lua, nullptr);
        EXPECT_EQ(managers->GetComponent<GameManager>(), nullptr);
    }
}

// ProcInit's onBegin called again by a script while it is the current state: the host restarts
// once that call has returned, and the game module runs in the new state.
TEST_F(ProcInitTest, AScriptRunningProcInitAgainRestartsTheHostAfterItsCall) {
    rt.app().packagePath = (tmp / "package").string();
    Script("Game.lua", "Game = { inits = 0 }; function Game.OnInitOK() Test.Probe.Hit('OnInitOK') end");
    gm->ChangeState(std::make_shared<ProcInit>(), false);
    rt.StepFrames(2, 0.02);
    ASSERT_EQ(gm->CurrentStateName(), "ProcInit");
    ASSERT_EQ(Probe::hits, std::vector<std::string>{"OnInitOK"});
    const uint64_t generation = lua->lua->Generation();
    Eval("leftover = true; HostFramework.AppFacade.gameManager:CurrentState():onBegin(); Game.inits = 1");
    EXPECT_EQ(lua->lua->Generation(), generation) << "the running call keeps its state";
    EXPECT_EQ(Probe::hits.size(), 1u);
    rt.Step(0.02);
    ASSERT_TRUE(lua->lua);
    EXPECT_NE(lua->lua->Generation(), generation);
    EXPECT_EQ(Probe::hits, (std::vector<std::string>{"OnInitOK", "OnInitOK"}));
    EXPECT_TRUE(Eval("return leftover == nil and Game.inits == 0").AsBool());
    EXPECT_TRUE(GameManager::initialize);
}

// A game manager on an object that was never active has no state machine yet: the scripts' switches
// are null-reference errors, and the manager switches once it is awake.
TEST_F(ProcInitTest, AGameManagerThatHasNotAwokenRefusesToSwitchUntilItHas) {
    lua->InitStart();
    Engine::SceneObject* idle = Engine::SceneObject::Create("Idle");
    idle->SetActive(false);
    auto* sleeper = idle->AddComponent<GameManager>();
    lua->lua->SetGlobal("sleeper", static_cast<GameManager*>(sleeper));
    for (const char* call : {"sleeper:ChangeState(HostFramework.ProcRestartHost(), false)",
                             "sleeper:ChangeLuaState({ __cname = 'S' }, true)", "sleeper:ChangeLuaState({}, false)",
                             "sleeper:CurrentStateName()"}) {
        SCOPED_TRACE(call);
        Eval(std::string("ok, err = pcall(function() ") + call + " end)");
        EXPECT_FALSE(Eval("return ok").AsBool());
        EXPECT_NE(Eval("return tostring(err)").AsText().find("Object reference not set"), std::string::npos);
    }
    EXPECT_TRUE(Eval("return sleeper:CurrentState() == nil").AsBool());
    idle->SetActive(true);
    Eval("sleeper:ChangeLuaState({ __cname = 'S' }, false)");
    EXPECT_EQ(sleeper->CurrentStateName(), "S");
}

}  // namespace
