#include "app/LuaManager.h"

#include <algorithm>
#include <utility>

#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "app/GameManager.h"
#include "app/LuaFrameDriver.h"
#include "app/UtilCallMethod.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "lua/Class.h"
#include "lua/LuaSettings.h"

extern "C" {
int luaopen_dependencies(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_bit(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace HostFramework {

// Script-visible classes whose sources nothing else refers to; naming them here keeps their
// registrations in the link.
void LinkLuaBehaviour();
void LinkLuaButtonAssist();
void LinkEngineBindings();

namespace {
// Calls an opener; its result goes into the loaded-modules table under `loadedName` when given.
void OpenNative(lua_State* L, lua_CFunction opener, const char* loadedName) {
    const int base = lua_gettop(L);
    lua_pushcfunction(L, opener);
    if (lua_pcall(L, 0, 1, 0) != 0) {
        std::string msg = lua_isstring(L, -1) ? lua_tostring(L, -1) : "native module failed to open";
        lua_settop(L, base);
        throw Lua::Error(msg);
    }
    if (loadedName) {
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, loadedName);
    }
    lua_settop(L, base);
}

int PreloadSocketCore(lua_State* L) { return luaopen_socket_core(L); }
int PreloadMimeCore(lua_State* L) { return luaopen_mime_core(L); }
}  // namespace

LuaManager::~LuaManager() = default;

void LuaManager::AddSearchPath(const std::string& path) { Lua::SearchPaths::AddPath(path); }

void LuaManager::OpenNativeModules() {
    lua_State* L = lua->L();
    OpenNative(L, luaopen_dependencies, nullptr);
    OpenNative(L, luaopen_lpeg, nullptr);
    OpenNative(L, luaopen_bit, nullptr);
    OpenNative(L, luaopen_cjson, "cjson");
    OpenNative(L, luaopen_cjson_safe, "cjson.safe");
    OpenNative(L, luaopen_socket_core, nullptr);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, PreloadSocketCore);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, PreloadMimeCore);
    lua_setfield(L, -2, "mime.core");
    lua_pop(L, 2);
}

void LuaManager::InitStart() {
    if (ScriptRunning()) {
        // As if asked for once the call has returned; a Close asked for meanwhile cancels it.
        if (!std::exchange(startPending_, true))
            Engine::Runtime::Current().mainThreadQueue()->Post([self = Engine::Ref<LuaManager>(this)] {
                if (LuaManager* m = self.get(); m && m->startPending_) m->InitStart();
            });
        return;
    }
    startPending_ = false;
    LinkLuaBehaviour();
    LinkLuaButtonAssist();
    LinkEngineBindings();
    // A second start must not leave the frame driver and the routines on a dead state.
    if (lua || loop) Close();
    lua = std::make_unique<Lua::State>();
    lua->SetScriptFiles(&scriptFiles());
    OpenNativeModules();
    lua_settop(lua->L(), 0);
    lua->BindClasses();
    lua->SetWaitHost(this);

    const std::string data = Engine::GetApp().persistentDataPath + "/data/Lua";
    const std::string binding = Lua::LuaSettings::BindingFolder;
    AddSearchPath(data);
    AddSearchPath(data + "/" + binding);
    AddSearchPath("Lua");
    AddSearchPath("Lua/" + binding);

    lua->Start();
    // Every bus event also goes to EVTM.dispatch while this state exists.
    EventManager::AttachScripts(*lua);
    auto* driver = gameObject()->AddComponent<LuaFrameDriver>();
    driver->Setup(lua.get());
    loop = Engine::Ref<LuaFrameDriver>(driver);
}

void LuaManager::DoFile(const std::string& filename) {
    if (!lua) throw Engine::NullReference("Object reference not set to an instance of an object");
    lua->DoFile(filename);
}

Lua::Function LuaManager::Lookup(const std::string& funcName) {
    if (!lua) throw Engine::NullReference("Object reference not set to an instance of an object");
    Lua::Function f = lua->GetFunction(funcName);
    if (!f) Engine::Log::Warning("Lua function " + funcName + " not exists");
    return f;
}

Lua::Values LuaManager::CallFunction(const std::string& funcName, const Lua::Values& args) {
    Lua::Function f = Lookup(funcName);
    if (!f) return {};
    return f.Call<Lua::Values>(args);
}

void LuaManager::CallFunction(const std::string& funcName) {
    Lua::Function f = Lookup(funcName);
    if (f) f.Call();
}

void LuaManager::LuaGC() {
    if (!lua) throw Engine::NullReference("Object reference not set to an instance of an object");
    lua->Collect();
}

void LuaManager::Close() {
    startPending_ = false;
    if (auto* driver = loop.get()) {
        driver->Release();
        Engine::Destroy(driver);
    }
    loop.reset();
    if (lua) {
        EventManager::DetachScripts();
        // Taken out first, so the host reads as closed to whatever the close itself runs (finalisers).
        const std::unique_ptr<Lua::State> closing = std::move(lua);
        closing->Dispose();  // keeps the interpreter while a script call runs in it
    }
    StopAllRoutines();
}

void LuaManager::OnDestroy() {
    // The components of the manager object go in creation order, so the host would be gone before
    // GameManager's own destruction hook; the game hears of it here while the host still runs.
    if (GameManager::initialize && lua) {
        CallMethodLua("Game", "OnDestroy");
        GameManager::initialize = false;
    }
    Close();
}

void LuaManager::BeginWait(Kind kind, double amount, const Lua::HostObject& handle, Lua::Waiter waiter) {
    StartRoutine(WaitRoutine(kind, amount, handle, std::move(waiter)));
}

Engine::Routine<> LuaManager::WaitRoutine(Kind kind, double amount, Lua::HostObject handle, Lua::Waiter waiter) {
    switch (kind) {
        case Seconds: co_await Engine::Seconds(amount); break;
        case Frames:
            for (int i = 0, n = std::max(1, int(amount)); i < n; ++i) co_await Engine::NextFrame();
            break;
        case FixedSteps:
            for (int i = 0, n = std::max(1, int(amount)); i < n; ++i) co_await Engine::FixedStep();
            break;
        case Handle: {
            // The predicate refers to the frame's own copy: no owning temporaries inside the
            // co_await expression.
            auto done = [&handle] {
                if (handle.Dead() || !handle.cls->toWaitable) return true;
                Engine::Waitable* w = handle.cls->toWaitable(handle.ptr);
                return !w || w->IsDone();
            };
            // The script has not yielded yet while this first runs: a handle that is already done
            // resumes it at the end of this frame, never from inside its own wait call.
            if (done()) co_await Engine::EndOfFrame();
            else co_await Engine::Until(done);
            break;
        }
    }
    if (lua) lua->Resume(waiter);
}

static Lua::Registration reg([] {
    Lua::Class<Lua::State>("Lua.State");
    Lua::Class<Base>("HostFramework.Base").Base<Engine::Component>();
    Lua::Class<Manager>("HostFramework.Manager").Base<Base>();
    Lua::Class<LuaManager>("HostFramework.LuaManager")
        .Base<Manager>()
        .Method("InitStart", &LuaManager::InitStart)
        .Method("DoFile", &LuaManager::DoFile)
        .Method("CallFunction", [](LuaManager& m, const std::string& name) { m.CallFunction(name); })
        .Method("CallFunction",
                [](LuaManager& m, const std::string& name, const Lua::Values& args) { return m.CallFunction(name, args); })
        .Method("LuaGC", &LuaManager::LuaGC)
        .Method("Close", &LuaManager::Close)
        .Property("lua", [](LuaManager& m) { return m.LuaState(); });
});

}  // namespace HostFramework
