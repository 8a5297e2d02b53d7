#pragma once
// Where a file is looked for.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>

#include "lua/Stack.h"

namespace HostFramework {

enum class LoadSource : int32_t {
    Auto = 0,        // each operation tries the others in its own order
    Package = 1,     // the packaged resources
    Data = 2,        // the hot-update folder
    SecondData = 3,  // the second download folder
};

}  // namespace HostFramework

// A source from a script is one of the four, or a script error: every place that takes a source
// (task lookups and keys among them) may rely on it being one of them.
template <>
struct Lua::Stack<HostFramework::LoadSource> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, HostFramework::LoadSource v) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static HostFramework::LoadSource Get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER && !lua_isnumber(L, i)) detail::ThrowBadArgument(L, i, "LoadSource");
        const lua_Number d = lua_tonumber(L, i);
        if (!(d >= 0 && d <= 3 && d == std::floor(d))) {
            char text[32];
            std::snprintf(text, sizeof text, "%.14g", double(d));
            throw BadArgument(i, std::string("LoadSource expected, got number ") + text);
        }
        return static_cast<HostFramework::LoadSource>(static_cast<int32_t>(d));
    }
};
