// Call trampolines: overload dispatch, the error boundary, and the metatables and class tables
// that route script calls to host members.
#include <algorithm>

#include "lua/Lua.h"

namespace Lua {
namespace detail {

namespace {

// Chooses the overload for the arguments on the stack and returns its result count. Among several
// candidates, fixed-arity ones are tried before variadic ones, and within each pass the first
// match in list order wins, so registration order matters when two overloads accept the same
// types.
int Dispatch(lua_State* L, const OverloadSet& set) {
    const auto& list = set.list;
    // A lone overload skips the arity and type checks; a mismatch is left to its own invoke, which
    // can name the bad argument instead of the general message below.
    if (list.size() == 1) return list[0].invoke(L, list[0].fn.get());
    const int n = lua_gettop(L);
    // With overloads of one and two arguments plus a variadic one of arity 1, a call with two
    // arguments takes the fixed pair if the types match, while three arguments can only reach the
    // variadic one.
    for (auto& o : list)
        if (!o.variadic && o.arity == n && o.matches(L, 1)) return o.invoke(L, o.fn.get());
    for (auto& o : list)
        if (o.variadic && n >= o.arity && o.matches(L, 1)) return o.invoke(L, o.fn.get());
    throw Engine::ArgumentError("no overload of '" + set.qualified + "' takes these " + std::to_string(n) + " arguments");
}

}  // namespace

// C++ exceptions end here: the message goes onto the stack, the handler finishes, and only
// then is the script error raised, so no C++ frame is unwound by it.
int CallSet(lua_State* L, const OverloadSet* set) {
    int results = 0;
    bool failed = false;
    try {
        results = Dispatch(L, *set);
    } catch (const BadArgument& e) {
        // Positions as the script wrote them: obj:M(a) has a as #1, and the object is "self".
        const int position = e.index - (!set->list.empty() && set->list.front().self ? 1 : 0);
        luaL_where(L, 1);
        if (position == 0)
            lua_pushfstring(L, "bad self to '%s' (%s)", set->qualified.c_str(), e.what());
        else
            lua_pushfstring(L, "bad argument #%d to '%s' (%s)", position, set->qualified.c_str(), e.what());
        lua_concat(L, 2);
        failed = true;
    } catch (const Error& e) {
        lua_pushstring(L, e.what());
        failed = true;
    } catch (const std::exception& e) {
        luaL_where(L, 1);
        lua_pushstring(L, e.what());
        lua_concat(L, 2);
        failed = true;
    }
    if (failed) return lua_error(L);
    return results;
}

namespace {

// The set travels as a bare address in the closure's upvalue, so it must stay at that address for
// as long as scripts can call the closure.
int SetTrampoline(lua_State* L) {
    return CallSet(L, static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1))));
}

// Member lookup of instances. Written in Lua so that method lookups stay inside compiled
// traces; only property getters go through the C trampoline.
constexpr char kIndexFactory[] = R"(
local methods, getters, call = ...
return function(self, key)
    local m = methods[key]
    if m ~= nil then return m end
    local g = getters[key]
    if g ~= nil then return call(g, self) end
    return nil
end)";

// Called by the index function as call(g, self). Removing the set pointer moves self to index 1,
// where the overloads expect their first argument.
int CallGetter(lua_State* L) {
    auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return CallSet(L, set);
}

// Runs the factory chunk once per metatable, so each gets a lookup function with its own upvalues.
// The two table indices must be absolute, since the pushes here would shift relative ones.
void PushIndexFunction(lua_State* L, int methods, int getters) {
    // The length leaves out the literal's terminating zero, which is not part of the chunk.
    if (luaL_loadbuffer(L, kIndexFactory, sizeof(kIndexFactory) - 1, "=index") != 0) lua_error(L);
    lua_pushvalue(L, methods);
    lua_pushvalue(L, getters);
    lua_pushcfunction(L, CallGetter);
    lua_call(L, 3, 1);
}

// Receives self, key and value. The setter table is upvalue 1 and maps a name to an overload set
// address; a name without one is an error, so instances cannot gain fields from scripts.
int InstanceNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_islightuserdata(L, -1)) {
        auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // With the key gone, self and the value remain as the setter's two arguments.
        lua_remove(L, 2);
        return CallSet(L, set);
    }
    Box* b = ToBox(L, 1);
    return luaL_error(L, "cannot set field '%s' of %s", lua_tostring(L, 2), b ? b->cls->name.c_str() : "?");
}

// Reached only when the class table itself lacks the key, so static methods and script-added
// fields never come through here. An unknown name reads as nil.
int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_islightuserdata(L, -1)) {
        auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
        // Static getters take no arguments, so the class table and the key are dropped as well.
        lua_settop(L, 0);
        return CallSet(L, set);
    }
    lua_pushnil(L);
    return 1;
}

int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_islightuserdata(L, -1)) {
        auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // The two removals take off the class table and the key, leaving the value as the sole
        // argument.
        lua_remove(L, 1);
        lua_remove(L, 1);
        return CallSet(L, set);
    }
    lua_pop(L, 1);
    // The raw write avoids calling this same metamethod again. Once stored, the field is found
    // directly in the table.
    lua_rawset(L, 1);  // scripts may add their own fields to a class table
    return 0;
}

int ConstructorCall(lua_State* L) {
    // __call passes the class table first. Without this removal it would count as a constructor
    // argument.
    lua_remove(L, 1);
    return CallSet(L, static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1))));
}

// Runs the destructor in place and frees nothing, because the memory block belongs to the
// interpreter.
int BoxGc(lua_State* L) {
    if (Box* b = ToBox(L, 1)) b->~Box();
    return 0;
}

int BoxToString(lua_State* L) {
    Box* b = ToBox(L, 1);
    if (!b || b->Dead()) {
        lua_pushliteral(L, "null");
        return 1;
    }
    // Only a box with a liveness handle and a conversion to Object can show the object's name;
    // others show their address.
    if (b->alive && b->cls->toObject)
        lua_pushfstring(L, "%s: %s", b->cls->name.c_str(), b->cls->toObject(b->ptr)->name().c_str());
    else
        lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), b->ptr);
    return 1;
}

int BoxEq(lua_State* L) {
    Box* a = ToBox(L, 1);
    Box* b = ToBox(L, 2);
    bool eq = false;
    if (a && b) {
        // If either box has a liveness handle, the handles alone decide, so a tracked and an
        // untracked box are never equal. Two untracked boxes compare by class identity, and are
        // unequal if either class has none.
        if (a->alive || b->alive)
            eq = a->alive == b->alive;
        else
            eq = a->cls->identity && b->cls->identity && a->cls->identity(a->ptr) == b->cls->identity(b->ptr);
    }
    lua_pushboolean(L, eq);
    return 1;
}

void PushSetClosure(lua_State* L, const OverloadSet* set) {
    lua_pushlightuserdata(L, const_cast<OverloadSet*>(set));
    lua_pushcclosure(L, SetTrampoline, 1);
}

// Bases first, so a class's own members hide those of its bases.
void FillMembers(lua_State* L, const ClassInfo* cls, int methods, int getters, int setters) {
    // A derived class replaces entries name by name: one that redefines only a getter still keeps
    // the setter of its base.
    for (auto& b : cls->bases) FillMembers(L, b.first, methods, getters, setters);
    for (auto& [name, set] : cls->methods) {
        lua_pushlstring(L, name.data(), name.size());
        PushSetClosure(L, set.get());
        lua_rawset(L, methods);
    }
    for (auto& [name, prop] : cls->properties) {
        if (prop.get) {
            lua_pushlstring(L, name.data(), name.size());
            // Stored as a bare pointer, not a closure: the index and newindex functions pass it to
            // CallSet themselves.
            lua_pushlightuserdata(L, prop.get.get());
            lua_rawset(L, getters);
        }
        if (prop.set) {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushlightuserdata(L, prop.set.get());
            lua_rawset(L, setters);
        }
    }
}

// The table at a dotted global path, created where missing; pushed.
void PushClassTable(lua_State* L, std::string_view path) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    while (!path.empty()) {
        // For "Engine.UI.Text" the loop steps through Engine, UI and Text, keeping just the
        // current table on the stack.
        const size_t dot = path.find('.');
        std::string_view part = path.substr(0, dot);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        // A value of another type under this name is replaced by a new table too.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    }
}

void BindStatics(lua_State* L, const ClassInfo* cls) {
    PushClassTable(L, cls->name);
    const int table = lua_gettop(L);
    for (auto& [name, set] : cls->statics) {
        lua_pushlstring(L, name.data(), name.size());
        PushSetClosure(L, set.get());
        lua_rawset(L, table);
    }
    // A table that already has a metatable keeps it, so registering the same name again adds to
    // its properties.
    if (!lua_getmetatable(L, table)) {
        lua_newtable(L);
        lua_newtable(L);
        // The same table becomes both the __sget field and the upvalue of StaticIndex, so getters
        // added through the field are seen by the lookup.
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "__sget");
        lua_pushcclosure(L, StaticIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "__sset");
        lua_pushcclosure(L, StaticNewIndex, 1);
        lua_setfield(L, -2, "__newindex");
        lua_pushvalue(L, -1);
        lua_setmetatable(L, table);
    }
    const int mt = lua_gettop(L);
    // These land at mt + 1 and mt + 2, the indices the loop below writes to.
    lua_getfield(L, mt, "__sget");
    lua_getfield(L, mt, "__sset");
    for (auto& [name, prop] : cls->staticProperties) {
        if (prop.get) {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushlightuserdata(L, prop.get.get());
            lua_rawset(L, mt + 1);
        }
        if (prop.set) {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushlightuserdata(L, prop.set.get());
            lua_rawset(L, mt + 2);
        }
    }
    if (cls->constructors) {
        lua_pushlightuserdata(L, cls->constructors.get());
        lua_pushcclosure(L, ConstructorCall, 1);
        lua_setfield(L, mt, "__call");
        // A static method named New takes precedence over the constructor alias.
        if (!cls->statics.count("New")) {
            PushSetClosure(L, cls->constructors.get());
            lua_setfield(L, table, "New");
        }
    }
    lua_settop(L, table - 1);
}

}  // namespace

// Leaves the metatable on the stack and also files it in the registry under the address of the
// ClassInfo.
int BuildMetatable(lua_State* L, const ClassInfo* cls) {
    lua_newtable(L);
    const int mt = lua_gettop(L);
    lua_newtable(L);
    lua_newtable(L);
    lua_newtable(L);
    // The three new tables sit above mt as methods, getters and setters. The order matters: the
    // closure below takes the top one, setters, as its upvalue.
    FillMembers(L, cls, mt + 1, mt + 2, mt + 3);
    lua_pushcclosure(L, InstanceNewIndex, 1);  // setters
    lua_setfield(L, mt, "__newindex");
    PushIndexFunction(L, mt + 1, mt + 2);
    lua_setfield(L, mt, "__index");
    // Drops methods and getters from the stack; the index function still holds them.
    lua_settop(L, mt);
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, mt, "__gc");
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, mt, "__tostring");
    lua_pushcfunction(L, BoxEq);
    lua_setfield(L, mt, "__eq");
    lua_pushlstring(L, cls->name.data(), cls->name.size());
    lua_setfield(L, mt, "__name");
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushvalue(L, mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 1;
}

void BindAll(lua_State* L) {
    std::vector<const ClassInfo*> list(AllClasses().begin(), AllClasses().end());
    // Outer tables before nested ones ("A.B" before "A.B.C").
    std::stable_sort(list.begin(), list.end(), [](const ClassInfo* a, const ClassInfo* b) {
        return std::count(a->name.begin(), a->name.end(), '.') < std::count(b->name.begin(), b->name.end(), '.');
    });
    for (const ClassInfo* cls : list) {
        BindStatics(L, cls);
        // A class without an identity function gets its class table but no instance metatable
        // here.
        if (cls->identity) {
            BuildMetatable(L, cls);
            lua_pop(L, 1);
        }
    }
}

namespace {
// Calls from the host into scripts that are running at once on this thread. A script that recurses
// through a host member nests C++ frames the interpreter does not count; this bound ends it as a
// script error well before the native stack runs out (in every build, sanitizers included).
constexpr int kMaxNestedCalls = 200;
thread_local int t_nestedCalls = 0;
}  // namespace

void ProtectedCall(lua_State* L, int base, int nargs, int nresults) {
    if (t_nestedCalls >= kMaxNestedCalls) {
        lua_settop(L, base);
        throw Error("stack overflow (script calls through the host nested too deeply)");
    }
    struct Depth {
        Depth() { ++t_nestedCalls; }
        ~Depth() { --t_nestedCalls; }
    } depth;
    if (lua_pcall(L, nargs, nresults, 0) != 0) {
        std::string msg = lua_isstring(L, -1) ? lua_tostring(L, -1)
                                               : std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
        lua_settop(L, base);
        throw Error(msg);
    }
}

}  // namespace detail
}  // namespace Lua
