#include "app/LuaProc.h"

#include "app/ProcRestartHost.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/util/NumberText.h"
#include "lua/Class.h"

namespace HostFramework {

// The pop balances the stack once args_ holds its own reference to the new table. LuaClassName is
// a copy of the name taken here, so it outlives the table, while type() reads the table afresh and
// yields nothing after onEnd.
LuaProc::LuaProc(Lua::Table table) : mLuaObject(std::move(table)) {
    if (lua_State* L = mLuaObject.L()) {
        lua_newtable(L);
        args_ = Lua::Table(L, -1);
        lua_pop(L, 1);
    }
    LuaClassName = type();
}

std::optional<std::string> LuaProc::type() const {
    if (!mLuaObject) return std::nullopt;
    Lua::Value v = mLuaObject.Get<Lua::Value>("__cname");
    // A "__cname" that is a number or a table counts as no name.
    if (v.kind() != Lua::Value::Kind::Text) return std::nullopt;
    return v.AsText();
}

void LuaProc::CallLuaFunction(const std::string& funcName) {
    if (!mLuaObject) return;
    Engine::Guard([&] { mLuaObject.CallField(funcName, mLuaObject, args_); },
                  [&](std::string_view what) {
                      Engine::Log::Error("LuaProc error: func = " + funcName + " LuaClassName = " +
                                         LuaClassName.value_or("") + " msg = " + std::string(what));
                  });
}

// The script's own onEnd has to run before the resets, because CallLuaFunction returns at once
// when the table reference is empty.
void LuaProc::onEnd() {
    CallLuaFunction("onEnd");
    mLuaObject.Reset();
    args_.Reset();
}

std::optional<std::string> LuaProc::loadSceneName() {
    if (!mLuaObject) return std::nullopt;
    Lua::Function f = mLuaObject.GetFunction("loadSceneName");
    if (!f) return std::nullopt;
    Lua::Value v = f.Call<Lua::Value>(mLuaObject);
    if (v.IsNil()) return std::nullopt;
    // Text and numbers name a scene; another kind of result, such as a boolean, means no scene to
    // load.
    if (v.kind() == Lua::Value::Kind::Text) return v.AsText();
    if (v.kind() == Lua::Value::Kind::Number) return Engine::DoubleText(v.AsNumber());
    return std::nullopt;
}

static Lua::Registration reg([] {
    Lua::Class<Proc>("HostFramework.Proc")
        .Property("type", [](Proc& p) { return p.type(); })
        .Method("process", &Proc::process)
        .Method("fixedUpdate", &Proc::fixedUpdate)
        .Method("onBegin", &Proc::onBegin)
        .Method("onEnd", &Proc::onEnd)
        .Method("loadSceneName", &Proc::loadSceneName);
    Lua::Class<LuaProc>("HostFramework.LuaProc")
        .Base<Proc>()
        .Constructor<Lua::Table>()
        .Property("LuaClassName", &LuaProc::LuaClassName)
        .Property("LuaObject", [](LuaProc& p) { return p.LuaObject(); });
    // The script-side DoCleanupAndRestart is bound to onBegin, which starts the routine on the
    // game manager; calling the C++ method of that name would merely create the routine object.
    Lua::Class<ProcRestartHost>("HostFramework.ProcRestartHost")
        .Base<Proc>()
        .Constructor<>()
        .Method("DoCleanupAndRestart", [](ProcRestartHost& p) { p.onBegin(); });
});

}  // namespace HostFramework
