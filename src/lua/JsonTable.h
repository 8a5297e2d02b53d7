#pragma once
// JSON values as script tables and back, for host state that keeps a JSON object the scripts read
// and assign as a table. Objects become tables keyed by text, arrays 1-based sequences; a table
// whose keys are exactly 1..n becomes an array, any other an object. `what` names the value in
// the errors (nesting deeper than 64 levels or a cycle, a function or userdata, a key that is
// neither text nor number), which are Engine::ArgumentError.
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "lua/Ref.h"

namespace Lua {

void PushJson(lua_State* L, const nlohmann::json& value, std::string_view what);
nlohmann::json ToJson(lua_State* L, int index, std::string_view what);

// The same through a table reference: a new table holding `value`, and the JSON of `table`.
Table JsonToTable(lua_State* L, const nlohmann::json& value, std::string_view what);
nlohmann::json TableToJson(const Table& table, std::string_view what);

}  // namespace Lua
