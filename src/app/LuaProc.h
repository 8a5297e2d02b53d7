#pragma once
// A process state defined by a script table: its functions onBegin, process, fixedUpdate, onEnd
// and loadSceneName, and its class name in the field "__cname".
#include <optional>
#include <string>

#include "app/Proc.h"
#include "lua/HostClass.h"
#include "lua/Ref.h"

namespace HostFramework {

class LuaProc : public Proc {
public:
    explicit LuaProc(Lua::Table table);

    std::optional<std::string> type() const override;
    void process() override { CallLuaFunction("process"); }
    void fixedUpdate() override { CallLuaFunction("fixedUpdate"); }
    void onBegin() override { CallLuaFunction("onBegin"); }
    void onEnd() override;
    std::optional<std::string> loadSceneName() override;

    // Calls table[funcName](table, args) when it is a function; errors are logged, not raised.
    void CallLuaFunction(const std::string& funcName);

    const Lua::Table& LuaObject() const { return mLuaObject; }
    std::optional<std::string> LuaClassName;

private:
    Lua::Table mLuaObject;
    Lua::Table args_;  // the (always empty) argument array, made once
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::LuaProc);
