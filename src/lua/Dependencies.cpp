// Stand-in for the native module "dependencies" that the product links into its script state;
// its real contents lie outside the shell. It opens as an empty module table.
#include <lua.hpp>

extern "C" int luaopen_dependencies(lua_State* L) {
    lua_newtable(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "dependencies");
    lua_pop(L, 1);
    return 1;
}
