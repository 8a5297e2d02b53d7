#pragma once
// One script state. Its module path starts empty: modules come only from the search patterns
// through the script file lookup (no system folders, no LUA_PATH/LUA_CPATH, no C searcher), and
// every chunk goes through the chunk loader.
#include <memory>
#include <string>
#include <string_view>

#include "lua/Call.h"
#include "lua/HostClass.h"
#include "lua/ScriptFiles.h"

namespace Lua {

// One wait of a script coroutine, held by its host until the wait is over. A coroutine is in one
// wait at a time: the script may resume it before the host does, and it may wait again then.
struct Waiter {
    Ref coroutine;
    uint64_t serial = 0;  // tells this wait from the coroutine's earlier and later ones
};

// Where the scripts' wait helpers start their host routines (the script host's component).
class WaitHost {
public:
    enum Kind { Seconds = 0, Frames = 1, FixedSteps = 2, Handle = 3 };
    virtual ~WaitHost() = default;
    // Resume the waiter (with State::Resume) once the wait is over. `amount` is seconds or a
    // count; for Handle, `handle` is the host object to poll.
    virtual void BeginWait(Kind kind, double amount, const HostObject& handle, Waiter waiter) = 0;
};

class State {
public:
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* L() const { return L_; }
    uint64_t Generation() const { return core_->generation; }
    const std::shared_ptr<Core>& core() const { return core_; }
    static State* From(lua_State* L);

    // Builds the class tables and metatables of every registered class.
    void BindClasses();
    // Logs "LuaState start" and runs the binding layer's prelude scripts.
    void Start();

    void SetScriptFiles(ScriptFiles* files) { files_ = files; }
    ScriptFiles& Files() { return *files_; }
    void SetWaitHost(WaitHost* host) { waitHost_ = host; }
    WaitHost* GetWaitHost() const { return waitHost_; }

    // Runs the script file of a module name (chunk name "@" + name). Throws Lua::Error.
    void DoFile(std::string_view name);
    // Runs a chunk of text; gives its results. Throws Lua::Error.
    Values DoString(std::string_view chunk, std::string_view chunkName = "=(host)");
    // require(name) of the scripts; gives the module value.
    Value Require(std::string_view name);

    // The global at a dotted path ("Game.OnInitOK"); unset when missing or of another type.
    Function GetFunction(std::string_view dottedName) const;
    Table GetTable(std::string_view dottedName) const;

    // Goes on with a coroutine whose wait is over: only while it is still suspended in that wait
    // (not when the script resumed it already, it runs, or it ended). A script error is logged.
    // True while it waits again.
    bool Resume(const Waiter& waiter);
    // Goes on with a suspended coroutine; one that runs, resumed another or ended is left alone.
    bool Resume(const Ref& coroutine);

    // The interpreter's heap size in kilobytes.
    double MemoryKilobytes() const;
    void Collect();        // full collection
    void CollectStep();    // one incremental step
    size_t DrainReleases();

    // Whether a script call runs in this state now: a call from the host, a coroutine it resumed,
    // a finaliser. A close asked for meanwhile must not pull the interpreter from under it.
    bool ScriptRunning() const;

    // Closes the state; every reference into it reads as unset afterwards and this object is done
    // with it. While a script call runs in it (a script closing its own host), the interpreter
    // itself is closed once that call has returned, in the next frame at the latest.
    void Dispose();
    bool Disposed() const { return L_ == nullptr; }

    // Sets a global of the state to a host value.
    template <class T>
    void SetGlobal(const char* name, const T& value) {
        lua_State* L = Live();
        Stack<T>::Push(L, value);
        lua_setglobal(L, name);
    }

    // Pushes the value at a dotted global path (nil when a part is missing); no metamethods.
    void PushPath(std::string_view dottedName) const;

private:
    struct Anchor;
    // Takes over an interpreter whose state was disposed while a script ran in it.
    State(lua_State* L, std::shared_ptr<Core> core, ScriptFiles* files, Anchor* anchor, int resumes);
    void InstallLoaders();
    // The interpreter, or a null-reference error once the state is disposed.
    lua_State* Live() const;
    static int LuaWait(lua_State* L);
    static int LuaWoke(lua_State* L);
    bool ResumeThread(lua_State* co);

    lua_State* L_ = nullptr;
    std::shared_ptr<Core> core_;
    ScriptFiles* files_;
    WaitHost* waitHost_ = nullptr;
    Anchor* anchor_ = nullptr;  // what the interpreter's registry points to; lives as long as it
    int resumes_ = 0;           // coroutines resumed by Resume that have not yet returned
    uint64_t waits_ = 0;        // serial of the last wait begun
};

}  // namespace Lua

LUA_HOST_CLASS(Lua::State);
