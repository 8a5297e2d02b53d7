#include "app/GameManager.h"

#include "app/AppFacade.h"
#include "app/Loom.h"
#include "app/LuaManager.h"
#include "app/LuaProc.h"
#include "app/UtilCallMethod.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "lua/Class.h"

namespace HostFramework {

void GameManager::Awake() {
    gameObject()->DontDestroyOnLoad();
    auto& app = Engine::GetApp();
    app.multiTouchEnabled = false;
    Loom::Initialize(gameObject());
    app.targetFrameRate = 60;
    addTextTables(gameObject());
    app.sleepTimeout = Engine::SleepNever;
    Engine::Log::SetEnabled(true);
    Engine::Log::SetFilter(Engine::LogLevel::Error);
    // Update and FixedUpdate test mCtrl, so they do nothing until this line has run.
    mCtrl = std::make_unique<Ctrl>();
}

// The state machine is made by Awake: a manager on an object that was never active has none yet.
Ctrl& GameManager::Machine() const {
    if (!mCtrl) throw Engine::NullReference("Object reference not set to an instance of an object");
    return *mCtrl;
}

void GameManager::ChangeState(std::shared_ptr<Proc> nextState, bool force) {
    if (!nextState) throw Engine::ArgumentError("nextState");
    Ctrl& machine = Machine();
    if (!force) {
        if (Proc* cur = CurrentState(); cur && cur->type() == nextState->type()) return;
    }
    machine.changeProc(std::move(nextState));
}

void GameManager::ChangeLuaState(Lua::Table table, bool force) {
    Ctrl& machine = Machine();
    if (!force) {
        if (Proc* cur = CurrentState()) {
            Lua::Value name = table ? table.Get<Lua::Value>("__cname") : Lua::Value();
            std::optional<std::string> cname;
            if (name.kind() == Lua::Value::Kind::Text) cname = name.AsText();
            if (cur->type() == cname) {
                table.Reset();
                return;
            }
        }
    }
    machine.changeProc(std::make_shared<LuaProc>(std::move(table)));
}

std::optional<std::string> GameManager::CurrentStateName() const {
    Proc* cur = CurrentState();
    if (!cur) throw Engine::NullReference("Object reference not set to an instance of an object");
    return cur->type();
}

void GameManager::Update() {
    if (mCtrl) mCtrl->process();
}

void GameManager::FixedUpdate() {
    if (mCtrl) mCtrl->fixedUpdate();
}

void GameManager::OnApplicationPause(bool paused) {
    if (!initialize) return;
    CallMethodLua("Game", paused ? "OnEnterBackground" : "OnEnterForeground");
}

void GameManager::OnDestroy() {
    // The script call comes before Close, since it needs the Lua state open.
    if (initialize) CallMethodLua("Game", "OnDestroy");
    if (auto* lua = AppFacade::Instance().GetManager<HostFramework::LuaManager>(ManagerName::Lua)) lua->Close();
    initialize = false;
}

static Lua::Registration reg([] {
    Lua::Class<GameManager>("HostFramework.GameManager")
        .Base<Manager>()
        .Method("ChangeState", &GameManager::ChangeState)
        .Method("ChangeLuaState", &GameManager::ChangeLuaState)
        .Method("CurrentState", [](GameManager& g) { return g.ctrl() ? g.ctrl()->CurrProcShared() : nullptr; })
        .Method("CurrentStateName", &GameManager::CurrentStateName);
});

}  // namespace HostFramework
