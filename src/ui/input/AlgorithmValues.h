#pragma once
// Hexes and cubes as script values: hexes as tables {q = , r = } (or arrays {q, r}), cubes as
// {q = , r = , s = } (or arrays {q, r, s}). Include this header wherever one crosses into the scripts,
// so every file sees the same conversion. Coordinates are checked on the way in: a hex within the hex
// coordinate limit, a cube of numbers a 32-bit float holds.
#include <cmath>
#include <limits>
#include <string>

#include "engine/util/NumberText.h"
#include "lua/ValueTypes.h"
#include "ui/input/Algorithm.h"

namespace Lua {
template <>
struct Stack<Engine::Hex> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Engine::Hex& h) {
        lua_createtable(L, 0, 2);
        detail::SetNumber(L, "q", h.q);
        detail::SetNumber(L, "r", h.r);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static Engine::Hex Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) detail::ThrowBadArgument(L, i, "hex table");
        const int t = detail::AbsIndex(L, i);
        // Truncated toward zero, as every integer parameter is; the cast is defined within the limit.
        auto coordinate = [&](const char* key, int slot) {
            const double d = detail::TableNumber(L, t, key, slot, 0.0);
            if (!(std::fabs(d) < double(Engine::Hex::kCoordinateLimit) + 1.0))
                throw BadArgument(i, "hex coordinates within ±" + std::to_string(Engine::Hex::kCoordinateLimit) + " expected, got " +
                                         key + " = " + Engine::DoubleText(d));
            return int32_t(d);
        };
        return {coordinate("q", 1), coordinate("r", 2)};
    }
};

template <>
struct Stack<HostFramework::Cube> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const HostFramework::Cube& c) {
        lua_createtable(L, 0, 3);
        detail::SetNumber(L, "q", c.q);
        detail::SetNumber(L, "r", c.r);
        detail::SetNumber(L, "s", c.s);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static HostFramework::Cube Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) detail::ThrowBadArgument(L, i, "cube table");
        const int t = detail::AbsIndex(L, i);
        auto n = [&](const char* key, int slot) {
            const double d = detail::TableNumber(L, t, key, slot, 0.0);
            if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
                throw BadArgument(i, std::string("cube of finite 32-bit numbers expected, got ") + key + " = " + Engine::DoubleText(d));
            return float(d);
        };
        return {n("q", 1), n("r", 2), n("s", 3)};
    }
};
}  // namespace Lua
