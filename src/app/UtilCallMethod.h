#pragma once
// The two forms of Util.CallMethod: script calls by module and function name through the manager
// "LuaManager". Util's own CallMethod members forward here.
#include <string>

#include "lua/Value.h"

namespace HostFramework {

// module.func(args...) and its results; nothing when the manager is not registered.
Lua::Values CallMethodLua(const std::string& module, const std::string& func, const Lua::Values& args);
// module.func(); every failure (no manager, no state, a script error) is logged as
// "CallMethod Lua: " + message and goes no further.
void CallMethodLua(const std::string& module, const std::string& func);

}  // namespace HostFramework
