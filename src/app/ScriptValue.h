#pragma once
// Host values as the scripts see them and back. Event parameters and job results travel as
// std::any; a value that came from a script is kept as the Lua::Value it was, so it returns to the
// scripts unchanged. Query results become Lua tables here, on the main thread that reads them.
#include <any>
#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/SqliteDatabase.h"
#include "lua/Lua.h"

namespace HostFramework {

class ScriptValue {
public:
    using Converter = std::function<Lua::Value(lua_State* L, const std::any& value)>;

    // Another subsystem's parameter type (a message struct, say) becomes visible to the scripts.
    template <class T>
    static void Register(std::function<Lua::Value(lua_State* L, const T& value)> convert) {
        Converters()[std::type_index(typeid(T))] = [convert = std::move(convert)](lua_State* L, const std::any& v) {
            return convert(L, std::any_cast<const T&>(v));
        };
    }

    // Nothing, texts, numbers, booleans, script values and query tables convert; any other type
    // without a converter reads as nil.
    static Lua::Value ToScript(lua_State* L, const std::any& value);
    // nil is no value; everything else is kept as it came.
    static std::any FromScript(const Lua::Value& value);

    // A query result: an array of rows, each keyed by column name (NULL cells are absent), and the
    // field "columns" listing the names in order.
    static Lua::Value ToScript(lua_State* L, const DataTable& table);
    // The bound parameters of a statement from an array of script values (nil holes are NULL).
    static std::vector<SqlValue> SqlParams(const Lua::Table& params);

private:
    static std::unordered_map<std::type_index, Converter>& Converters();
};

}  // namespace HostFramework
