#include "lua/JsonTable.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Object.h"

namespace Lua {

namespace {

constexpr int kMaxJsonDepth = 64;

void Push(lua_State* L, const nlohmann::json& j, std::string_view what, int depth) {
    // The outermost value has depth 0, so a value at depth 64 still passes and one at 65 throws.
    if (depth > kMaxJsonDepth) throw Engine::ArgumentError(std::string(what) + " is nested too deeply");
    // Room for a table, a key and the value being stored; each nested call reserves its own.
    luaL_checkstack(L, 3, "JSON value");
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: lua_pushboolean(L, j.get<bool>()); break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: lua_pushnumber(L, j.get<double>()); break;
        case nlohmann::json::value_t::string: {
            const auto& t = j.get_ref<const std::string&>();
            lua_pushlstring(L, t.data(), t.size());
            break;
        }
        case nlohmann::json::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            int i = 0;
            // The counter is raised before the store, so element 0 lands at index 1. A null
            // element stores nil and leaves a hole at its index.
            for (const auto& e : j) {
                Push(L, e, what, depth + 1);
                lua_rawseti(L, -2, ++i);
            }
            break;
        }
        case nlohmann::json::value_t::object: {
            lua_createtable(L, 0, static_cast<int>(j.size()));
            for (const auto& [k, v] : j.items()) {
                lua_pushlstring(L, k.data(), k.size());
                Push(L, v, what, depth + 1);
                lua_rawset(L, -3);
            }
            break;
        }
        // Null ends up here. As an object member it stores nil, so the key is absent from the
        // table.
        default: lua_pushnil(L); break;
    }
}

nlohmann::json Convert(lua_State* L, int index, std::string_view what, int depth) {
    if (depth > kMaxJsonDepth) throw Engine::ArgumentError(std::string(what) + " is nested too deeply (or holds a cycle)");
    switch (lua_type(L, index)) {
        case LUA_TNIL: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: {
            const double d = lua_tonumber(L, index);
            // Whole numbers become JSON integers, so 3.0 is written as 3 while 2.5 stays a float.
            // The bound is 2^53, below which a double holds every integer exactly; NaN and
            // infinities fail the test and skip the cast.
            if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) return static_cast<int64_t>(d);
            return d;
        }
        case LUA_TSTRING: {
            size_t n = 0;
            const char* t = lua_tolstring(L, index, &n);
            return std::string(t, n);
        }
        case LUA_TTABLE: break;
        default: throw Engine::ArgumentError(std::string(what) + " cannot hold a " + luaL_typename(L, index));
    }
    luaL_checkstack(L, 4, "JSON value");
    // Made absolute because the pushes below would shift a relative index: with five slots in use,
    // -1 becomes 5.
    const int t = index > 0 ? index : lua_gettop(L) + index + 1;
    const size_t length = lua_objlen(L, t);
    size_t count = 0;
    bool sequence = true;
    // A first pass counts the entries and looks for keys that are not numbers. {10, 20} has count
    // 2 and length 2 and becomes an array; {[1]=a, [3]=b} has count 2 but length 1 or 3 and
    // becomes an object.
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        ++count;
        if (lua_type(L, -2) != LUA_TNUMBER) sequence = false;
        lua_pop(L, 1);
    }
    // An empty table has count 0 and so becomes an empty object, not an empty array.
    if (sequence && count > 0 && count == length) {
        nlohmann::json a = nlohmann::json::array();
        for (size_t i = 1; i <= length; ++i) {
            lua_rawgeti(L, t, static_cast<int>(i));
            a.push_back(Convert(L, -1, what, depth + 1));
            lua_pop(L, 1);
        }
        return a;
    }
    nlohmann::json o = nlohmann::json::object();
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        // Number keys turn into text here, so {5, x=1} becomes an object with the keys "1" and
        // "x".
        if (lua_type(L, -2) != LUA_TSTRING && lua_type(L, -2) != LUA_TNUMBER) {
            lua_pop(L, 2);
            throw Engine::ArgumentError(std::string(what) + " keys must be texts");
        }
        lua_pushvalue(L, -2);  // a copy: converting the key itself would confuse lua_next
        size_t n = 0;
        const char* k = lua_tolstring(L, -1, &n);
        // Copied before the pop, after which Lua may free the text. The explicit length keeps
        // embedded zero bytes.
        std::string key(k, n);
        lua_pop(L, 1);
        try {
            o[key] = Convert(L, -1, what, depth + 1);
        } catch (...) {
            lua_pop(L, 2);
            throw;
        }
        lua_pop(L, 1);
    }
    return o;
}

}  // namespace

void PushJson(lua_State* L, const nlohmann::json& value, std::string_view what) { Push(L, value, what, 0); }

nlohmann::json ToJson(lua_State* L, int index, std::string_view what) { return Convert(L, index, what, 0); }

Table JsonToTable(lua_State* L, const nlohmann::json& value, std::string_view what) {
    PushJson(L, value, what);
    // The reference is taken while the value is still on the stack; only then can the slot be
    // popped.
    Table t(L, -1);
    lua_pop(L, 1);
    return t;
}

nlohmann::json TableToJson(const Table& table, std::string_view what) {
    lua_State* L = table.Push();
    if (!L) throw Engine::ArgumentError(std::string(what) + " must be a table");
    const int top = lua_gettop(L);
    nlohmann::json j;
    try {
        j = ToJson(L, top, what);
    } catch (...) {
        // Drops the table and whatever an interrupted conversion left above it, so the caller's
        // stack is as it was before the push.
        lua_settop(L, top - 1);
        throw;
    }
    lua_settop(L, top - 1);
    return j;
}

}  // namespace Lua
