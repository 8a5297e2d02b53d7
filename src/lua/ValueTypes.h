#pragma once
// Value types as script values: 2-, 3- and 4-component vectors as tables {x, y(, z, w)}, colours as
// tables {r, g, b, a} (floats; 8-bit colours with integers), and maps keyed by text as tables. From
// the scripts, vectors and colours may also come as arrays {1, 2, 3}. Class.h includes this header,
// so every registration converts them the same way.
#include <map>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/util/Color.h"
#include "lua/Stack.h"

namespace Lua {

namespace detail {
// Field `key` (or array slot `slot`) of the table at index t as a number; `fallback` when absent.
double TableNumber(lua_State* L, int t, const char* key, int slot, double fallback);
void SetNumber(lua_State* L, const char* key, double v);
int AbsIndex(lua_State* L, int i);

template <class V, int N>
struct VecStack {
    static constexpr bool supported = true;
    static constexpr const char* keys[4] = {"x", "y", "z", "w"};
    static int Push(lua_State* L, const V& v) {
        lua_createtable(L, 0, N);
        for (int k = 0; k < N; ++k) SetNumber(L, keys[k], v[k]);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static V Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) ThrowBadArgument(L, i, "vector table");
        const int t = AbsIndex(L, i);
        V v{};
        for (int k = 0; k < N; ++k) v[k] = float(TableNumber(L, t, keys[k], k + 1, 0.0));
        return v;
    }
};

template <class C, class F>
struct ColorStack {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const C& c) {
        lua_createtable(L, 0, 4);
        SetNumber(L, "r", c.r);
        SetNumber(L, "g", c.g);
        SetNumber(L, "b", c.b);
        SetNumber(L, "a", c.a);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static C Get(lua_State* L, int i, double one) {
        if (!lua_istable(L, i)) ThrowBadArgument(L, i, "colour table");
        const int t = AbsIndex(L, i);
        auto ch = [&](const char* key, int slot) { return F(TableNumber(L, t, key, slot, one)); };
        return C{ch("r", 1), ch("g", 2), ch("b", 3), ch("a", 4)};
    }
};
}  // namespace detail

template <>
struct Stack<glm::vec2> : detail::VecStack<glm::vec2, 2> {};
template <>
struct Stack<glm::vec3> : detail::VecStack<glm::vec3, 3> {};
template <>
struct Stack<glm::vec4> : detail::VecStack<glm::vec4, 4> {};

template <>
struct Stack<Engine::Color> : detail::ColorStack<Engine::Color, float> {
    static Engine::Color Get(lua_State* L, int i) { return ColorStack::Get(L, i, 1.0); }
};
template <>
struct Stack<Engine::Color32> : detail::ColorStack<Engine::Color32, uint8_t> {
    static Engine::Color32 Get(lua_State* L, int i) {
        auto c = detail::ColorStack<Engine::Color, float>::Get(L, i, 255.0);
        auto ch = [&](float v) {
            if (!(v >= 0.f && v <= 255.f)) detail::ThrowBadArgument(L, i, "8-bit colour");
            return uint8_t(v);
        };
        return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
    }
};

// Maps keyed by text travel as tables.
template <class M>
struct MapStack {
    using T = typename M::mapped_type;
    static constexpr bool supported = Stack<T>::supported;
    static int Push(lua_State* L, const M& m) {
        lua_createtable(L, 0, int(m.size()));
        for (auto& [k, v] : m) {
            lua_pushlstring(L, k.data(), k.size());
            Stack<T>::Push(L, v);
            lua_rawset(L, -3);
        }
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static M Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) detail::ThrowBadArgument(L, i, "table");
        const int t = detail::AbsIndex(L, i);
        M out;
        lua_pushnil(L);
        while (lua_next(L, t)) {
            struct Pop {
                lua_State* L;
                ~Pop() { lua_pop(L, 1); }
            } pop{L};
            if (lua_type(L, -2) == LUA_TSTRING) out.emplace(Stack<std::string>::Get(L, -2), Stack<T>::Get(L, -1));
        }
        return out;
    }
};

template <class T>
struct Stack<std::map<std::string, T>> : MapStack<std::map<std::string, T>> {};
template <class T>
struct Stack<std::unordered_map<std::string, T>> : MapStack<std::unordered_map<std::string, T>> {};

}  // namespace Lua
