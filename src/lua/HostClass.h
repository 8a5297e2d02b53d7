#pragma once
// Which C++ classes the scripts see as host objects (a userdata of a registered class), as against
// values that a conversion (Stack<T>, e.g. lua/ValueTypes.h) copies to and from a script value.
// Engine objects and waitable handles always are host objects. Any other class registered with
// Lua::Class says so beside its own declaration, outside every namespace, so each file that names it
// sees the same:
//   LUA_HOST_CLASS(HostFramework::CommandUrl);
// A class that a registration takes or returns with neither its conversion nor this in sight does
// not compile: it would otherwise be taken for a host object in one file and converted in another.
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Waitable.h"

namespace Lua {

template <class T>
struct HostClass : std::bool_constant<std::is_base_of_v<Engine::Object, T> || std::is_base_of_v<Engine::Waitable, T>> {};

template <class T>
inline constexpr bool IsHostClass = HostClass<std::remove_cv_t<T>>::value;

}  // namespace Lua

#define LUA_HOST_CLASS(...) \
    template <>             \
    struct Lua::HostClass<__VA_ARGS__> : std::true_type {}
