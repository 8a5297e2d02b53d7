#pragma once
// Shared pieces of the binding layer: errors, the per-state core that references point into, the
// userdata box that carries a host object, and the class descriptions that registration fills.
#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Waitable.h"
#include "lua/HostClass.h"

namespace Lua {

// A script error seen from C++: carries the raw message ("chunk:line: text").
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

// What references into a state share with it. Outlives the state while references exist, so a
// reference can tell that its state is gone.
struct Core {
    lua_State* L = nullptr;
    uint64_t generation = 0;
    std::atomic<bool> open{true};
    std::mutex mutex;
    std::vector<int> pending;  // registry slots released off the main thread

    // Frees a registry slot now on the main thread, or queues it for DrainReleases.
    void Release(int slot);
    // Frees the queued slots (main thread).
    size_t DrainReleases();
};

struct ClassInfo;

// The payload of every host-object userdata.
struct Box {
    static constexpr uint32_t kMagic = 0x4C424F58;  // tells our userdata from other modules'
    uint32_t magic = kMagic;
    void* ptr = nullptr;                                 // typed as cls's class
    const ClassInfo* cls = nullptr;
    std::shared_ptr<Engine::Object::Liveness> alive;     // engine objects only
    std::shared_ptr<void> owner;                         // objects the scripts own

    bool Dead() const { return alive && !alive->alive; }
};

using Invoke = int (*)(lua_State* L, const void* fn);
using Matches = bool (*)(lua_State* L, int first);

struct Overload {
    int arity = 0;         // Lua arguments taken, self included
    bool variadic = false; // takes every further argument
    bool self = false;     // the first Lua argument is the object
    Matches matches = nullptr;
    Invoke invoke = nullptr;
    std::shared_ptr<const void> fn;  // the callable, type-erased
};

struct OverloadSet {
    std::string qualified;  // "Class.Member" for messages
    std::vector<Overload> list;
};

struct Property {
    std::shared_ptr<OverloadSet> get, set;
};

struct ClassInfo {
    std::string name;  // full name, "" until registered
    bool registered = false;
    std::vector<std::pair<ClassInfo*, void* (*)(void*)>> bases;  // upcasts
    std::map<std::string, std::shared_ptr<OverloadSet>, std::less<>> methods, statics;
    std::map<std::string, Property, std::less<>> properties, staticProperties;
    std::shared_ptr<OverloadSet> constructors;
    void* (*fromObject)(Engine::Object*) = nullptr;   // engine types: dynamic cast from the base
    Engine::Object* (*toObject)(void*) = nullptr;
    Engine::Waitable* (*toWaitable)(void*) = nullptr;
    const void* (*identity)(void*) = nullptr;         // most-derived address
    const std::type_info* type = nullptr;              // the registered C++ class
    const std::type_info& (*dynamicType)(void*) = nullptr;  // polymorphic classes: the object's class
    int index = -1;                                    // slot of the metatable in each state

    // Pointer of this class -> pointer of `target` (an ancestor), or null when unrelated.
    void* CastTo(void* p, const ClassInfo* target) const;
    bool DerivesFrom(const ClassInfo* target) const;
};

// Every class description, in registration order (process-wide, filled by static registration).
std::vector<ClassInfo*>& AllClasses();
ClassInfo* FindClass(std::string_view fullName);
ClassInfo* FindClass(const std::type_info& type);
void RegisterClassInfo(ClassInfo* info);
// A name-keyed description for blocks that add only static members to a class table.
ClassInfo& StaticClassInfo(std::string_view fullName);

template <class T>
ClassInfo& ClassOf() {
    static_assert(IsHostClass<T>,
                  "not a host class: declare it with LUA_HOST_CLASS beside the class, or include the header "
                  "with its conversion (Stack<T>) if it travels as a value");
    static ClassInfo info;
    return info;
}

}  // namespace Lua
