/*
 * Converts host values to script values and back, including query results and statement
 * parameters. ToScript tries the built-in types first and then the registered converters. Tables
 * are built directly on the Lua stack, and each function leaves the stack at the height it found.
 * The work uses the caller's Lua state, so it belongs on the thread that runs the scripts.
 */
#include "app/ScriptValue.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace HostFramework {

namespace {

// Pushes exactly one value for a cell, whatever its type, which the caller's stack indexes rely
// on. Integers become Lua numbers, by default doubles, which are exact up to 2^53. Texts and blobs
// go with their length, so zero bytes inside them survive.
void PushCell(lua_State* L, const SqlValue& v) {
    struct Push {
        lua_State* L;
        void operator()(std::nullptr_t) const { lua_pushnil(L); }
        void operator()(int64_t i) const { lua_pushnumber(L, lua_Number(i)); }
        void operator()(double d) const { lua_pushnumber(L, d); }
        void operator()(const std::string& s) const { lua_pushlstring(L, s.data(), s.size()); }
        void operator()(const SqlBlob& b) const {
            lua_pushlstring(L, reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size());
        }
    };
    std::visit(Push{L}, v);
}

// Takes the value on top of the stack as the result (popped).
Lua::Value TakeTop(lua_State* L) {
    // The reference is taken before the pop, so the collector cannot free the value in between.
    Lua::Value v(Lua::Ref(L, -1));
    lua_pop(L, 1);
    return v;
}

}  // namespace

// A local static is built on first use, so Register also works from static initialisers that run
// before this file's own.
std::unordered_map<std::type_index, ScriptValue::Converter>& ScriptValue::Converters() {
    static std::unordered_map<std::type_index, Converter> map;
    return map;
}

Lua::Value ScriptValue::ToScript(lua_State* L, const std::any& value) {
    if (!value.has_value()) return {};
    // Types are compared exactly and in order, so a converter registered for one of the types
    // tested below would not be reached.
    const std::type_info& t = value.type();
    if (t == typeid(Lua::Value)) return std::any_cast<const Lua::Value&>(value);
    if (t == typeid(std::string)) return Lua::Value(std::any_cast<const std::string&>(value));
    if (t == typeid(const char*)) return Lua::Value(std::any_cast<const char*>(value));
    if (t == typeid(bool)) return Lua::Value(std::any_cast<bool>(value));
    if (t == typeid(int32_t)) return Lua::Value(std::any_cast<int32_t>(value));
    if (t == typeid(int64_t)) return Lua::Value(std::any_cast<int64_t>(value));
    if (t == typeid(float)) return Lua::Value(std::any_cast<float>(value));
    if (t == typeid(double)) return Lua::Value(std::any_cast<double>(value));
    if (t == typeid(DataTable)) return ToScript(L, std::any_cast<const DataTable&>(value));
    auto& converters = Converters();
    if (auto it = converters.find(std::type_index(t)); it != converters.end()) return it->second(L, value);
    return {};
}

std::any ScriptValue::FromScript(const Lua::Value& value) {
    if (value.IsNil()) return {};
    return value;
}

Lua::Value ScriptValue::ToScript(lua_State* L, const DataTable& table) {
    // The deepest point holds the result, a row, a column name and a cell, so eight slots are
    // enough.
    lua_checkstack(L, 8);
    lua_createtable(L, int(table.rows.size()), 1);
    lua_createtable(L, int(table.columns.size()), 0);
    for (size_t c = 0; c < table.columns.size(); ++c) {
        lua_pushlstring(L, table.columns[c].data(), table.columns[c].size());
        // Lua arrays start at 1, so column 0 is stored at index 1. The names keep the query's
        // order, which the rows keyed by name cannot show.
        lua_rawseti(L, -2, int(c + 1));
    }
    lua_setfield(L, -2, "columns");
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        lua_createtable(L, 0, int(row.size()));
        // Cells beyond the known column names are left out. This can happen when one query holds
        // several statements, because the names come from the first that has columns. If two
        // columns share a name, the later non-NULL cell wins.
        for (size_t c = 0; c < row.size() && c < table.columns.size(); ++c) {
            // With columns id and name, the row (7, NULL) becomes {id = 7}, so a script reading
            // name gets nil.
            if (std::holds_alternative<std::nullptr_t>(row[c])) continue;
            lua_pushlstring(L, table.columns[c].data(), table.columns[c].size());
            PushCell(L, row[c]);
            lua_rawset(L, -3);
        }
        lua_rawseti(L, -2, int(r + 1));
    }
    return TakeTop(L);
}

std::vector<SqlValue> ScriptValue::SqlParams(const Lua::Table& params) {
    std::vector<SqlValue> out;
    lua_State* L = params.Push();
    if (!L) return out;
    // The table's absolute index stays valid while elements are pushed above it; restoring the top
    // to t - 1 also removes the table.
    const int t = lua_gettop(L);
    const size_t n = lua_objlen(L, t);
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, t, int(i));
        switch (lua_type(L, -1)) {
            case LUA_TNIL: out.emplace_back(nullptr); break;
            case LUA_TBOOLEAN: out.emplace_back(int64_t(lua_toboolean(L, -1) ? 1 : 0)); break;
            case LUA_TNUMBER: {
                // For example, 3.0 binds as the integer 3 and 2.5 as a double. The bound 9.2e18
                // lies just below 2^63, so the cast cannot overflow. Infinity fails the bound and
                // NaN fails the floor test, so both stay doubles.
                const double d = lua_tonumber(L, -1);
                // Whole numbers bind as integers, so they compare equal to INTEGER columns.
                if (std::floor(d) == d && std::fabs(d) < 9.2e18)
                    out.emplace_back(int64_t(d));
                else
                    out.emplace_back(d);
                break;
            }
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L, -1, &len);
                out.emplace_back(std::string(s, len));
                break;
            }
            default: {
                const std::string type = luaL_typename(L, -1);
                // The throw skips the pop at the end of the loop, so the stack is restored here
                // first.
                lua_settop(L, t - 1);
                throw Engine::ArgumentError("parameter " + std::to_string(i) + " cannot be bound: " + type);
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, t - 1);
    return out;
}

}  // namespace HostFramework
