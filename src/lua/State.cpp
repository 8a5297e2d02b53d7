#include "lua/State.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "lua/Chunk.h"

namespace Lua {

namespace detail {
extern char kCacheKey;
extern char kStateKey;
void BindAll(lua_State* L);
}  // namespace detail

// What the interpreter's registry points to: the State that owns the interpreter now.
struct State::Anchor {
    State* owner;
};

namespace {
std::atomic<uint64_t> g_generation{0};

// Level 0 is the function running on the interpreter's main thread; a coroutine that the host
// resumed runs on a thread of its own, so those are counted.
bool Running(lua_State* L, int resumes) {
    lua_Debug ar;
    return resumes > 0 || lua_getstack(L, 0, &ar) != 0;
}

// Interpreters disposed mid-call with no runtime whose frames could close them: they close when
// the process ends.
std::vector<std::unique_ptr<State>>& Orphans() {
    static std::vector<std::unique_ptr<State>> list;
    return list;
}

// Registry key of the table coroutine -> serial of the wait it is in (weak keys: a coroutine
// nobody holds goes, waits and all).
char kWaitsKey;

void PushWaits(lua_State* L) {
    lua_pushlightuserdata(L, &kWaitsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

DiskScriptFiles& DefaultFiles() {
    static DiskScriptFiles files;
    return files;
}

// Runs C++ work from a C function; a C++ exception becomes a script error after the handler
// has finished, so raising it unwinds no C++ frame.
template <class F>
int Guarded(lua_State* L, F&& f) {
    int results = 0;
    bool failed = false;
    try {
        results = f();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = true;
    }
    if (failed) return lua_error(L);
    return results;
}

std::string NotFoundMessage(std::string_view name) {
    std::string msg = "cannot open " + std::string(name) + ": No such file or directory";
    for (auto& c : ScriptFiles::Candidates(name)) msg += "\n\tno file '" + c + "'";
    return msg;
}

// Loads a script file by name through the lookup and the chunk loader. Pushes the function
// (true) or the error message (false).
bool LoadScriptFile(lua_State* L, std::string_view name) {
    State* s = State::From(L);
    auto data = s->Files().ReadFile(name);
    if (!data) {
        const std::string msg = NotFoundMessage(name);
        lua_pushlstring(L, msg.data(), msg.size());
        return false;
    }
    // Built by append: GCC 12 at -O3 misreads "@" + string as an overlapping copy (-Wrestrict).
    std::string chunkName;
    chunkName.reserve(name.size() + 1);
    chunkName.append("@").append(name);
    return Chunk::Load(L, data->data(), data->size(), chunkName.c_str()) == 0;
}

int LuaLoadString(lua_State* L) {
    size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    const char* name = luaL_optstring(L, 2, s);
    if (Chunk::Load(L, s, n, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load(string | reader function [, chunkname]): a reader's pieces are joined, then loaded.
int LuaLoad(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) return LuaLoadString(L);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnoneornil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    if (Chunk::Load(L, s, n, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LuaLoadFile(lua_State* L) {
    size_t n = 0;
    const char* name = luaL_checklstring(L, 1, &n);
    const int ok = Guarded(L, [&] { return LoadScriptFile(L, std::string_view(name, n)) ? 1 : 0; });
    if (ok) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LuaDoFile(lua_State* L) {
    size_t n = 0;
    const char* name = luaL_checklstring(L, 1, &n);
    lua_settop(L, 1);
    const int ok = Guarded(L, [&] { return LoadScriptFile(L, std::string_view(name, n)) ? 1 : 0; });
    if (!ok) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// require's file searcher: dots become slashes; a module found nowhere gives one "no file" line
// per pattern.
int LuaSearcher(lua_State* L) {
    size_t n = 0;
    const char* raw = luaL_checklstring(L, 1, &n);
    const int r = Guarded(L, [&]() -> int {
        std::string name(raw, n);
        std::replace(name.begin(), name.end(), '.', '/');
        State* s = State::From(L);
        auto data = s->Files().ReadFile(name);
        if (!data) {
            std::string msg;
            for (auto& c : ScriptFiles::Candidates(name)) msg += "\n\tno file '" + c + "'";
            lua_pushlstring(L, msg.data(), msg.size());
            return 1;
        }
        const std::string chunkName = "@" + name;
        if (Chunk::Load(L, data->data(), data->size(), chunkName.c_str()) == 0) return 1;
        lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", raw, name.c_str(), lua_tostring(L, -1));
        return -1;
    });
    if (r < 0) return lua_error(L);
    return 1;
}

int GetFieldFn(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

int SetFieldFn(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

// (table, key, n) -> a closure of n parameters that calls table[key] with them when it is a
// function and answers whether it was. Written in Lua, so the lookup (with its metamethods) and the
// call run in the script VM instead of through the C API: this is the per-frame hook path. Up to
// four arguments get a closure of fixed parameters, which the VM calls faster than a vararg one;
// both pass exactly the values given. The maker is made when the state opens and holds `type`
// from then, so scripts that replace the global do not change the hook's behaviour.
const std::string& FieldCallerSource() {
    static const std::string source = [] {
        auto maker = [](const std::string& params) {
            return "function(t, k) return function(" + params + ")\n"
                   "  local f = t[k]\n"
                   "  if type(f) ~= \"function\" then return false end\n"
                   "  f(" + params + ")\n"
                   "  return true\n"
                   "end end\n";
        };
        std::string src = "local type = type\nlocal makers = {}\n", params;
        for (int n = 0; n <= 4; ++n) {
            if (n) params += (n > 1 ? ", a" : "a") + std::to_string(n);
            src += "makers[" + std::to_string(n) + "] = " + maker(params);
        }
        src += "local vararg = " + maker("...");
        return src + "return function(t, k, n) return (makers[n] or vararg)(t, k) end\n";
    }();
    return source;
}
}  // namespace

namespace detail {
char kGetFieldKey;
char kSetFieldKey;
char kCallFieldKey;

// The helpers are made once per state, so a field lookup creates no function object.
void PushHelper(lua_State* L, char* key, lua_CFunction fn) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, fn);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void ProtectedGetField(lua_State* L, int table, std::string_view key) {
    const int base = lua_gettop(L);
    PushHelper(L, &kGetFieldKey, GetFieldFn);
    lua_pushvalue(L, table);
    lua_pushlstring(L, key.data(), key.size());
    ProtectedCall(L, base, 2, 1);
}

void PushFieldCallerMaker(lua_State* L) {
    lua_pushlightuserdata(L, &kCallFieldKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    const std::string& source = FieldCallerSource();
    if (luaL_loadbuffer(L, source.data(), source.size(), "=CallField") != 0) lua_error(L);
    lua_call(L, 0, 1);
    lua_pushlightuserdata(L, &kCallFieldKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void ProtectedSetField(lua_State* L, int table, std::string_view key) {
    const int base = lua_gettop(L) - 1;  // the value is on top
    PushHelper(L, &kSetFieldKey, SetFieldFn);
    lua_pushvalue(L, table);
    lua_pushlstring(L, key.data(), key.size());
    lua_pushvalue(L, base + 1);
    ProtectedCall(L, base, 3, 0);
    lua_settop(L, base);
}
}  // namespace detail

// The closures belong to this table's state, so one that is kept is valid while the table is.
void Table::MakeFieldCaller(lua_State* L, std::string_view key, int nargs) const {
    detail::PushFieldCallerMaker(L);
    PushOwn(L);
    lua_pushlstring(L, key.data(), key.size());
    lua_pushinteger(L, nargs);
    lua_call(L, 3, 1);  // makes a closure; only running out of memory can fail here
    // A table called under many keys keeps the first few; the others get a fresh closure each time.
    constexpr size_t kMaxCallers = 8;
    if (callers_.size() < kMaxCallers) callers_.push_back(FieldCaller{std::string(key), nargs, Ref(L, -1)});
}

Function Table::GetFunction(std::string_view key) const {
    lua_State* L = this->L();
    if (!L) return {};
    const int base = lua_gettop(L);
    detail::PushRef(L, *this);
    detail::ProtectedGetField(L, base + 1, key);
    Function f;
    if (lua_isfunction(L, -1)) f = Function(L, -1);
    lua_settop(L, base);
    return f;
}

namespace {
// A registry table under `key` whose keys or values ("k" or "v") do not keep what they hold alive.
void RegisterWeakTable(lua_State* L, const void* key, const char* mode) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}
}  // namespace

State::State() : files_(&DefaultFiles()) {
    L_ = luaL_newstate();
    if (!L_) throw std::runtime_error("cannot create a script state");
    core_ = std::make_shared<Core>();
    core_->L = L_;
    core_->generation = ++g_generation;
    anchor_ = new Anchor{this};
    lua_pushlightuserdata(L_, &detail::kStateKey);
    lua_pushlightuserdata(L_, anchor_);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    luaL_openlibs(L_);
    // One userdata per host object while the scripts hold it.
    RegisterWeakTable(L_, &detail::kCacheKey, "v");
    RegisterWeakTable(L_, &kWaitsKey, "k");
    InstallLoaders();
    // Made before any script runs, so the hook keeps the standard `type`.
    detail::PushFieldCallerMaker(L_);
    lua_settop(L_, 0);
}

State::State(lua_State* L, std::shared_ptr<Core> core, ScriptFiles* files, Anchor* anchor, int resumes)
    : L_(L), core_(std::move(core)), files_(files), anchor_(anchor), resumes_(resumes) {
    anchor_->owner = this;
}

State::~State() { Dispose(); }

State* State::From(lua_State* L) {
    lua_pushlightuserdata(L, &detail::kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* anchor = static_cast<Anchor*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return anchor ? anchor->owner : nullptr;
}

lua_State* State::Live() const {
    if (!L_) throw Engine::NullReference("the script state is closed");
    return L_;
}

bool State::ScriptRunning() const { return L_ && Running(L_, resumes_); }

void State::InstallLoaders() {
    lua_State* L = L_;
    lua_getglobal(L, "package");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "loaders");
    // Keep the preload searcher; the file searcher is ours; no C searchers.
    lua_rawgeti(L, -1, 1);
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, LuaSearcher);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "loaders");
    lua_pop(L, 2);

    lua_register(L, "loadstring", LuaLoadString);
    lua_register(L, "load", LuaLoad);
    lua_register(L, "loadfile", LuaLoadFile);
    lua_register(L, "dofile", LuaDoFile);

    // The natives behind the prelude's wait helpers.
    lua_newtable(L);
    lua_pushcfunction(L, &State::LuaWait);
    lua_setfield(L, -2, "Wait");
    lua_pushcfunction(L, &State::LuaWoke);
    lua_setfield(L, -2, "Woke");
    lua_setglobal(L, "BindingNative");
}

int State::LuaWait(lua_State* L) {
    const int kind = luaL_checkint(L, 1);
    luaL_checktype(L, 3, LUA_TTHREAD);
    if (kind < WaitHost::Seconds || kind > WaitHost::Handle) return luaL_error(L, "unknown wait kind %d", kind);
    if (kind != WaitHost::Handle) luaL_checknumber(L, 2);
    return Guarded(L, [&]() -> int {
        State* s = State::From(L);
        if (!s->waitHost_) throw std::runtime_error("no host for script waits");
        HostObject handle;
        double amount = 0;
        if (kind == WaitHost::Handle) {
            handle = Stack<HostObject>::Get(L, 2);
            if (!handle.ptr || !handle.cls->toWaitable) throw Engine::ArgumentError("Wait.Handle needs a host handle");
        } else {
            amount = lua_tonumber(L, 2);
            if (std::isnan(amount)) throw Engine::ArgumentError("the wait's amount is not a number");
            // Counts become ints in the hosts: more frames than an int holds is waiting for good.
            if (kind != WaitHost::Seconds) amount = std::clamp(amount, 0.0, double(std::numeric_limits<int>::max()));
        }
        // This wait is the coroutine's wait from now on: an earlier one still pending is stale.
        const uint64_t serial = ++s->waits_;
        PushWaits(L);
        lua_pushvalue(L, 3);
        lua_pushnumber(L, lua_Number(serial));
        lua_rawset(L, -3);
        lua_pop(L, 1);
        s->waitHost_->BeginWait(WaitHost::Kind(kind), amount, handle, Waiter{Ref(L, 3), serial});
        return 0;
    });
}

// Woke(co, ...): the coroutine goes on after its wait, whoever resumed it; gives back the rest.
// Its pending host wait is over then, so the host never resumes it for that wait later.
int State::LuaWoke(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTHREAD) {
        PushWaits(L);
        lua_pushvalue(L, 1);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    return std::max(0, lua_gettop(L) - 1);
}

void State::BindClasses() { detail::BindAll(Live()); }

void State::Start() {
    Engine::Log::Info("LuaState start");
    Require("BindingPrelude");
}

// Past a script call these use the interpreter they started on, never this object's members: the
// script may have disposed the state (its interpreter stays until the call has returned).
void State::DoFile(std::string_view name) {
    lua_State* L = Live();
    const int base = lua_gettop(L);
    if (!LoadScriptFile(L, name)) {
        std::string msg = lua_tostring(L, -1);
        lua_settop(L, base);
        throw Error(msg);
    }
    detail::ProtectedCall(L, base, 0, 0);
    lua_settop(L, base);
}

Values State::DoString(std::string_view chunk, std::string_view chunkName) {
    lua_State* L = Live();
    const int base = lua_gettop(L);
    const std::string name(chunkName);
    if (Chunk::Load(L, chunk.data(), chunk.size(), name.c_str()) != 0) {
        std::string msg = lua_tostring(L, -1);
        lua_settop(L, base);
        throw Error(msg);
    }
    detail::ProtectedCall(L, base, 0, LUA_MULTRET);
    Values out = detail::Results<Values>::Get(L, base + 1);
    lua_settop(L, base);
    return out;
}

Value State::Require(std::string_view name) {
    lua_State* L = Live();
    const int base = lua_gettop(L);
    lua_getglobal(L, "require");
    lua_pushlstring(L, name.data(), name.size());
    detail::ProtectedCall(L, base, 1, 1);
    Value v = Value::FromStack(L, -1);
    lua_settop(L, base);
    return v;
}

void State::PushPath(std::string_view dotted) const {
    lua_State* L = Live();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    while (!dotted.empty()) {
        const size_t dot = dotted.find('.');
        std::string_view part = dotted.substr(0, dot);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        const int t = lua_gettop(L);
        detail::ProtectedGetField(L, t, part);
        lua_remove(L, t);
        dotted = dot == std::string_view::npos ? std::string_view{} : dotted.substr(dot + 1);
    }
}

Function State::GetFunction(std::string_view dotted) const {
    lua_State* L = Live();
    const int base = lua_gettop(L);
    PushPath(dotted);
    Function f;
    if (lua_isfunction(L, -1)) f = Function(L, -1);
    lua_settop(L, base);
    return f;
}

Table State::GetTable(std::string_view dotted) const {
    lua_State* L = Live();
    const int base = lua_gettop(L);
    PushPath(dotted);
    Table t;
    if (lua_istable(L, -1)) t = Table(L, -1);
    lua_settop(L, base);
    return t;
}

bool State::Resume(const Waiter& waiter) {
    lua_State* L = waiter.coroutine.Push();
    if (!L) return false;
    lua_State* co = lua_tothread(L, -1);
    if (!co) {
        lua_pop(L, 1);
        return false;
    }
    PushWaits(L);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    const bool current = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == lua_Number(waiter.serial);
    lua_pop(L, 1);
    if (current) {  // the wait ends here, so a second resume for it finds nothing
        lua_pushvalue(L, -2);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 2);
    return current && ResumeThread(co);
}

bool State::Resume(const Ref& coroutine) {
    lua_State* L = coroutine.Push();
    if (!L) return false;
    lua_State* co = lua_tothread(L, -1);
    lua_pop(L, 1);
    return co && ResumeThread(co);
}

bool State::ResumeThread(lua_State* co) {
    // Only a suspended coroutine goes on: resuming one that runs or resumed another would raise
    // inside it, and a finished one would be called afresh.
    if (lua_status(co) != LUA_YIELD) return false;
    ++resumes_;
    const int status = lua_resume(co, 0);
    // A script inside may have disposed this state: count down on whoever owns the interpreter now.
    if (State* owner = From(co)) --owner->resumes_;
    if (status == LUA_YIELD) {
        lua_settop(co, 0);
        return true;
    }
    if (status != 0) {
        std::string msg = lua_isstring(co, -1) ? lua_tostring(co, -1) : "(error object is not a string)";
        Engine::Log::Error("coroutine error: " + msg);
    }
    lua_settop(co, 0);
    return false;
}

double State::MemoryKilobytes() const {
    lua_State* L = Live();
    return double(lua_gc(L, LUA_GCCOUNT, 0)) + double(lua_gc(L, LUA_GCCOUNTB, 0)) / 1024.0;
}
void State::Collect() { lua_gc(Live(), LUA_GCCOLLECT, 0); }
void State::CollectStep() { lua_gc(Live(), LUA_GCSTEP, 0); }
size_t State::DrainReleases() { return core_->DrainReleases(); }

void State::Dispose() {
    if (!L_) return;
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->open.store(false, std::memory_order_release);
        core_->pending.clear();
    }
    lua_State* L = std::exchange(L_, nullptr);
    Anchor* anchor = std::exchange(anchor_, nullptr);
    core_->L = nullptr;
    waitHost_ = nullptr;  // a finaliser or the rest of a running call starts no more waits
    if (Running(L, resumes_)) {
        // Closing it now would pull the interpreter from under the running call: an heir keeps it
        // until a frame finds no script running in it. Its script sees a closed host meanwhile.
        std::unique_ptr<State> heir(new State(L, core_, files_, anchor, resumes_));
        if (Engine::Runtime::Exists()) {
            std::shared_ptr<State> held(std::move(heir));
            Engine::Runtime::Current().mainThreadQueue()->Post([held]() mutable { held.reset(); });
        } else {
            Orphans().push_back(std::move(heir));
        }
        return;
    }
    lua_close(L);
    delete anchor;
}

}  // namespace Lua
