#pragma once
// The script host: builds the script state (native modules, bindings, search patterns, prelude,
// frame driver), runs files, calls script functions and closes the state again. It also hosts the
// routines behind the scripts' wait helpers.
#include <memory>
#include <string>

#include "app/Base.h"
#include "app/LuaFrameDriver.h"
#include "app/Wired.h"
#include "lua/State.h"

namespace HostFramework {

class LuaManager : public Manager, public Lua::WaitHost {
    ENGINE_TYPE_NAME("HostFramework.LuaManager")
public:
    ~LuaManager() override;

    Lua::State* LuaState() const { return lua.get(); }

    // From a script of the running state, the close and the new start wait until that script call
    // has returned (the next frame at the latest): its interpreter cannot close under it.
    void InitStart();
    // Runs the script file of a module name; throws NullReference while the host is closed.
    void DoFile(const std::string& filename);
    // The global function at a dotted name, called with `args`; nothing when it does not exist.
    Lua::Values CallFunction(const std::string& funcName, const Lua::Values& args);
    void CallFunction(const std::string& funcName);
    void LuaGC();
    // From a script of the state itself, the host reads as closed at once and the interpreter
    // closes once the script call has returned.
    void Close();
    // Whether a script call of the host's state is running now.
    bool ScriptRunning() const { return lua && lua->ScriptRunning(); }

    // A folder as a search pattern (relative ones resolve through the file sources).
    static void AddSearchPath(const std::string& path);
    // Where the script state reads its files: the packaged and the downloaded scripts.
    static inline Wired<Lua::ScriptFiles&()> scriptFiles{"LuaManager.scriptFiles"};

    void OnDestroy() override;
    void BeginWait(Kind kind, double amount, const Lua::HostObject& handle, Lua::Waiter waiter) override;

    std::unique_ptr<Lua::State> lua;
    Engine::Ref<LuaFrameDriver> loop;  // the driver may remove itself

private:
    Lua::Function Lookup(const std::string& funcName);
    void OpenNativeModules();
    Engine::Routine<> WaitRoutine(Kind kind, double amount, Lua::HostObject handle, Lua::Waiter waiter);

    bool startPending_ = false;  // a start asked for by a running script, not yet carried out
};

}  // namespace HostFramework
