#include "ui/Algorithm.h"

#include "lua/Class.h"

namespace HostFramework {

Engine::Hex Algorithm::hex_round(const Cube& c) { return Engine::Hex::Round(c.q, c.r, c.s); }

float Algorithm::lerp(float a, float b, float t) { return (b - a) * t + a; }

Cube Algorithm::hex_lerp(const Engine::Hex& a, const Engine::Hex& b, float t) {
    return {lerp(float(a.q), float(b.q), t), lerp(float(a.r), float(b.r), t), lerp(float(a.s()), float(b.s()), t)};
}

std::vector<Engine::Hex> Algorithm::HexLinedraw(const Engine::Hex& a, const Engine::Hex& b) {
    const int n = (a - b).Length();
    // Equal ends give n = 0: the zero step avoids dividing by zero and the loop still yields one
    // cell. With n = 4 the samples fall at t = 0, 0.25, 0.5, 0.75 and 1.
    const float step = n == 0 ? 0.f : 1.f / float(n);
    std::vector<Engine::Hex> line;
    line.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) line.push_back(hex_round(hex_lerp(a, b, float(i) * step)));
    return line;
}

std::vector<Engine::Hex> Algorithm::Ring(const Engine::Hex& middle, int radius) {
    std::vector<Engine::Hex> ring;
    if (radius <= 0) return ring;
    ring.reserve(size_t(6 * radius));
    for (int i = 0; i < 6 * radius; ++i) ring.push_back(middle + Engine::Hex::Polar(radius, i));
    return ring;
}

bool Algorithm::InRange(const Engine::Hex& hex, const Engine::Hex& middle, int radius) {
    return Engine::Hex::Distance(hex, middle) <= radius;
}

}  // namespace HostFramework

// Hexes travel as tables {q, r} (or arrays {q, r}); cubes as {q, r, s}.
namespace Lua {
template <>
struct Stack<Engine::Hex> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Engine::Hex& h) {
        lua_createtable(L, 0, 2);
        lua_pushinteger(L, h.q);
        lua_setfield(L, -2, "q");
        lua_pushinteger(L, h.r);
        lua_setfield(L, -2, "r");
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static Engine::Hex Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) detail::ThrowBadArgument(L, i, "hex table");
        return {int32_t(Field(L, i, "q", 1)), int32_t(Field(L, i, "r", 2))};
    }
    static lua_Number Field(lua_State* L, int i, const char* key, int slot) {
        if (i < 0) i = lua_gettop(L) + i + 1;
        lua_getfield(L, i, key);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_rawgeti(L, i, slot);
        }
        const lua_Number v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
};
template <>
struct Stack<HostFramework::Cube> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const HostFramework::Cube& c) {
        lua_createtable(L, 0, 3);
        lua_pushnumber(L, c.q);
        lua_setfield(L, -2, "q");
        lua_pushnumber(L, c.r);
        lua_setfield(L, -2, "r");
        lua_pushnumber(L, c.s);
        lua_setfield(L, -2, "s");
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static HostFramework::Cube Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) detail::ThrowBadArgument(L, i, "cube table");
        return {float(Stack<Engine::Hex>::Field(L, i, "q", 1)), float(Stack<Engine::Hex>::Field(L, i, "r", 2)),
                float(Stack<Engine::Hex>::Field(L, i, "s", 3))};
    }
};
}  // namespace Lua

namespace HostFramework {
namespace {
Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.Algorithm")
        .Static("hex_round", &Algorithm::hex_round)
        .Static("lerp", &Algorithm::lerp)
        .Static("hex_lerp", &Algorithm::hex_lerp)
        .Static("HexLinedraw", &Algorithm::HexLinedraw)
        .Static("Ring", &Algorithm::Ring)
        .Static("InRange", &Algorithm::InRange);
});
}  // namespace
}  // namespace HostFramework
