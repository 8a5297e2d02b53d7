/*
 * Reads and writes numeric table fields for the vector and colour conversions, leaving the stack
 * height unchanged.
 */
#include "lua/ValueTypes.h"

namespace Lua::detail {

// With five values on the stack, -1 becomes 5, which stays right after pushes; pseudo-indices pass
// unchanged.
int AbsIndex(lua_State* L, int i) { return i < 0 && i > LUA_REGISTRYINDEX ? lua_gettop(L) + i + 1 : i; }

double TableNumber(lua_State* L, int t, const char* key, int slot, double fallback) {
    lua_getfield(L, t, key);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_rawgeti(L, t, slot);
    }
    double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : fallback;
    lua_pop(L, 1);
    return v;
}

void SetNumber(lua_State* L, const char* key, double v) {
    lua_pushnumber(L, v);
    lua_setfield(L, -2, key);
}

}  // namespace Lua::detail
