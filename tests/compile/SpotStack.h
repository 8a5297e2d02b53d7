#pragma once
// The conversion of the checks' value type, in a header of its own as a real value type's is.
#include "BindingChoiceTypes.h"
#include "lua/Stack.h"

template <>
struct Lua::Stack<Checks::Spot> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Checks::Spot& s) {
        lua_pushnumber(L, s.x);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static Checks::Spot Get(lua_State* L, int i) { return {float(lua_tonumber(L, i))}; }
};
