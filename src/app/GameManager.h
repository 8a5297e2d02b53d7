#pragma once
// Owns the process state machine, applies the engine settings at start and forwards the
// application's pause, resume and destruction to the script module "Game".
#include <memory>
#include <optional>
#include <string>

#include "app/Base.h"
#include "app/Ctrl.h"
#include "app/Wired.h"
#include "lua/Ref.h"

namespace HostFramework {

class GameManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.GameManager")
public:
    void ChangeState(std::shared_ptr<Proc> nextState, bool force);
    // Wraps a script state table in a LuaProc; a table named like the current state is released
    // unless forced.
    void ChangeLuaState(Lua::Table table, bool force);
    Proc* CurrentState() const { return mCtrl ? mCtrl->CurrProc() : nullptr; }
    std::optional<std::string> CurrentStateName() const;
    void OnInitialize() { initialize = true; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // The synchronous, single scene load of a state's loadSceneName, through the resource facade.
    static void LoadStateScene(const std::string& path) { loadStateScene(path); }
    static inline Wired<void(const std::string&)> loadStateScene{"GameManager.LoadStateScene"};
    // Adds the text-table manager to the manager's object, once per process.
    static inline Wired<void(Engine::SceneObject*)> addTextTables{"GameManager.addTextTables"};

    static inline bool initialize = false;
    Ctrl* ctrl() const { return mCtrl.get(); }

private:
    Ctrl& Machine() const;

    std::unique_ptr<Ctrl> mCtrl;
};

}  // namespace HostFramework
