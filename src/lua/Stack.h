#pragma once
// Conversions between C++ values and the script stack. Stack<T>::Push gives the number of values
// pushed; Get converts (throwing BadArgument on a mismatch); Is answers the overload question "is
// the value at this index of a Lua type that T accepts".
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "lua/Core.h"
#include "lua/Ref.h"
#include "lua/Value.h"

namespace Lua {

// An out-parameter: takes no script argument; its value becomes an extra result.
template <class T>
struct Out {
    T value{};
    // Assigning a T writes into `value`, so code that fills the out-parameter can treat it like a
    // T& or, through the operators below, like a T*.
    Out& operator=(T v) {
        value = std::move(v);
        return *this;
    }
    T& operator*() { return value; }
    T* operator->() { return &value; }
};

// A conversion error of one argument; the call trampoline adds the member's name.
struct BadArgument : Engine::ArgumentError {
    int index;
    BadArgument(int i, const std::string& what) : Engine::ArgumentError(what), index(i) {}
};

namespace detail {
[[noreturn]] void ThrowBadArgument(lua_State* L, int index, const char* expected);
Box* ToBox(lua_State* L, int index);
// Pushes a host object, reusing its userdata while one exists (identity).
void PushHost(lua_State* L, void* typed, ClassInfo& cls, Engine::Object* obj, std::shared_ptr<void> owner);
void* ToClassPtr(lua_State* L, int index, const ClassInfo& target);  // null for nil or destroyed
void* RequireClassPtr(lua_State* L, int index, const ClassInfo& target);  // throws for nil or destroyed
bool IsClass(lua_State* L, int index, const ClassInfo& target);
void* CheckSelf(lua_State* L, int index, const ClassInfo& target);  // throws for nil/destroyed/wrong
void PushRef(lua_State* L, const Ref& r);
void PushHostObject(lua_State* L, const HostObject& o);

// numeric_limits is not specialised for enums and would give 0 for both ends, so the range check
// needs the underlying integer type. The bool parameter keeps underlying_type_t away from types
// that are not enums.
template <class T, bool = std::is_enum_v<T>>
struct IntegerOf {
    using type = T;
};
template <class T>
struct IntegerOf<T, true> {
    using type = std::underlying_type_t<T>;
};

// Base parts of one object can have different addresses. For a polymorphic T the cast to const
// void* gives the start of the complete object, so each of them leads to the same identity. `p`
// must have been made from a T*, as the static_cast adjusts nothing.
template <class T>
const void* IdentityOf(void* p) {
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(static_cast<T*>(p));
    else
        return p;
}
}  // namespace detail

// The fallback for types without a conversion. It has no Push or Get, so using it fails to compile
// unless `supported` is tested first. The second parameter is there for enable_if in the
// specialisations.
template <class T, class = void>
struct Stack {
    static constexpr bool supported = false;
};

template <>
struct Stack<bool> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, bool v) {
        lua_pushboolean(L, v);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN || lua_isnoneornil(L, i); }
    // Follows Lua truth and refuses nothing: nil or a missing argument gives false, while 0 and an
    // empty string give true. Is is narrower, so a number does not match a bool overload.
    static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
};

template <class T>
struct Stack<T, std::enable_if_t<(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, T v) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T Get(lua_State* L, int i) {
        // Text that reads as a number is converted here, so "12" gives 12, although Is accepts
        // real numbers only.
        if (lua_type(L, i) != LUA_TNUMBER && !lua_isnumber(L, i)) detail::ThrowBadArgument(L, i, "number");
        const lua_Number d = lua_tonumber(L, i);
        if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(d);
        } else {
            using I = typename detail::IntegerOf<T>::type;
            // Out-of-range or NaN would be undefined as a cast; it is an argument error instead.
            constexpr auto lo = static_cast<lua_Number>(std::numeric_limits<I>::min());
            constexpr auto hi = static_cast<lua_Number>(std::numeric_limits<I>::max());
            // With uint8_t, -0.5 and 255.9 pass and are cut to 0 and 255, while -1 and 256 are
            // refused. `d == lo` is needed for int64_t, where lo - 1.0 rounds back to lo and the
            // first test would refuse the minimum. NaN fails every comparison, so the test is
            // written as a negation.
            if (!((d > lo - 1.0 || d == lo) && d < hi + 1.0)) detail::ThrowBadArgument(L, i, "number in range");
            return static_cast<T>(static_cast<I>(d));
        }
    }
};

template <>
struct Stack<std::string> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const std::string& v) {
        // The length is passed along, so zero bytes inside the string survive.
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string Get(lua_State* L, int i) {
        size_t n = 0;
        const int t = lua_type(L, i);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::ThrowBadArgument(L, i, "string");
        // lua_tolstring changes a number into a string in its own stack slot: 12 is returned as
        // "12" and the slot holds a string from then on. The type is therefore read before this
        // call.
        const char* s = lua_tolstring(L, i, &n);
        return std::string(s, n);
    }
};

template <>
struct Stack<std::string_view> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, std::string_view v) {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    // Points into the script string; valid while the argument stays on the stack (the call).
    static std::string_view Get(lua_State* L, int i) {
        size_t n = 0;
        const int t = lua_type(L, i);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::ThrowBadArgument(L, i, "string");
        // For a number, the string made here replaces it in the slot, and that is what keeps the
        // viewed bytes alive.
        const char* s = lua_tolstring(L, i, &n);
        return std::string_view(s, n);
    }
};

template <>
struct Stack<const char*> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING || lua_isnoneornil(L, i); }
    // Nil and a null pointer stand for each other in both directions. The length is not passed on,
    // so a reader of the C string stops at the first zero byte.
    static const char* Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return nullptr;
        if (!lua_isstring(L, i)) detail::ThrowBadArgument(L, i, "string");
        return lua_tostring(L, i);
    }
};

template <>
struct Stack<Bytes> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Bytes& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static Bytes Get(lua_State* L, int i) {
        // Numbers are refused here, unlike for std::string, so 12 is not taken as the two bytes of
        // its digits.
        if (lua_type(L, i) != LUA_TSTRING) detail::ThrowBadArgument(L, i, "string");
        size_t n = 0;
        auto* s = reinterpret_cast<const uint8_t*>(lua_tolstring(L, i, &n));
        return Bytes(s, s + n);
    }
};

template <class T>
struct Stack<std::optional<T>> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const std::optional<T>& v) {
        if (!v) {
            lua_pushnil(L);
            return 1;
        }
        return Stack<T>::Push(L, *v);
    }
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Is(L, i); }
    static std::optional<T> Get(lua_State* L, int i) {
        // Nil is caught before T sees it, so optional<bool> tells a missing argument from false,
        // which Stack<bool> cannot.
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return Stack<T>::Get(L, i);
    }
};

// The shared Push for Ref and its subclasses; each Stack below adds its own Is and Get, as those
// depend on the Lua type wanted.
template <class R>
struct RefStack {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const R& r) {
        detail::PushRef(L, r);
        return 1;
    }
};

template <>
struct Stack<Ref> : RefStack<Ref> {
    static bool Is(lua_State*, int) { return true; }
    static Ref Get(lua_State* L, int i) { return Ref(L, i); }
};

template <>
struct Stack<Function> : RefStack<Function> {
    static bool Is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnoneornil(L, i); }
    // Nil passes the check and gives an unset Function, so a callback can be left out and the
    // bound code has to test for that. Table below works the same way.
    static Function Get(lua_State* L, int i) {
        if (!Is(L, i)) detail::ThrowBadArgument(L, i, "function");
        return Function(L, i);
    }
};

template <>
struct Stack<Table> : RefStack<Table> {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i) || lua_isnoneornil(L, i); }
    static Table Get(lua_State* L, int i) {
        if (!Is(L, i)) detail::ThrowBadArgument(L, i, "table");
        return Table(L, i);
    }
};

template <>
struct Stack<Value> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Value& v) {
        v.Push(L);
        return 1;
    }
    static bool Is(lua_State*, int) { return true; }
    static Value Get(lua_State* L, int i) { return Value::FromStack(L, i); }
};

// As a result: every element becomes one result.
template <>
struct Stack<Values> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Values& v) {
        // Lua promises a C function only 20 free slots, so room for all results is requested
        // first, with two to spare. Failure raises a script error. An empty list pushes nothing
        // and returns 0.
        luaL_checkstack(L, int(v.size()) + 2, "too many results");
        for (auto& x : v) x.Push(L);
        return int(v.size());
    }
    static bool Is(lua_State*, int) { return true; }
};

template <>
struct Stack<HostObject> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const HostObject& o) {
        detail::PushHostObject(L, o);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || detail::ToBox(L, i); }
    static HostObject Get(lua_State* L, int i) {
        // Nil gives an empty HostObject, so `ptr` has to be tested before `cls` is used, as
        // State::LuaWait does.
        if (lua_isnoneornil(L, i)) return {};
        Box* b = detail::ToBox(L, i);
        if (!b) detail::ThrowBadArgument(L, i, "host object");
        return HostObject{b->ptr, b->cls, b->alive, b->owner};
    }
};

// Lists travel as array tables.
template <class T>
struct Stack<std::vector<T>> {
    static constexpr bool supported = Stack<T>::supported;
    static int Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, int(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            Stack<T>::Push(L, v[i]);
            lua_rawseti(L, -2, int(i + 1));
        }
        return 1;
    }
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static std::vector<T> Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) detail::ThrowBadArgument(L, i, "table");
        const int t = i < 0 ? lua_gettop(L) + i + 1 : i;
        const int n = int(lua_objlen(L, t));
        std::vector<T> out;
        out.reserve(size_t(n));
        for (int k = 1; k <= n; ++k) {
            lua_rawgeti(L, t, k);
            struct Pop {
                lua_State* L;
                ~Pop() { lua_pop(L, 1); }
            } pop{L};
            try {
                out.push_back(Stack<T>::Get(L, -1));
            } catch (const BadArgument& e) {
                // The element's own slot is a stack index the script never saw.
                throw BadArgument(t, "element " + std::to_string(k) + ": " + e.what());
            }
        }
        return out;
    }
};

template <class... T>
struct Stack<std::tuple<T...>> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const std::tuple<T...>& t) {
        // Adds up what the elements report instead of counting them, since one may give several
        // results: an int and a Values of three return 4.
        return std::apply([L](const auto&... x) { return (0 + ... + Stack<std::decay_t<decltype(x)>>::Push(L, x)); }, t);
    }
};

// Host objects of registered classes. Engine objects travel over a weak handle: a destroyed one
// reads as nil. Others are borrowed (the host keeps them alive) or owned through shared_ptr.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    static constexpr bool supported = true;
    using U = std::remove_const_t<T>;
    static int Push(lua_State* L, T* p) {
        if (!p) {
            lua_pushnil(L);
            return 1;
        }
        // const is dropped so that T and const T share one ClassInfo.
        U* q = const_cast<U*>(p);
        if constexpr (std::is_base_of_v<Engine::Object, U>)
            detail::PushHost(L, q, ClassOf<U>(), static_cast<Engine::Object*>(q), nullptr);
        else
            detail::PushHost(L, q, ClassOf<U>(), nullptr, nullptr);
        return 1;
    }
    static bool Is(lua_State* L, int i) { return detail::IsClass(L, i, ClassOf<U>()); }
    // A static_cast from void* adjusts no address, so ToClassPtr has to return the U part of the
    // object. Bound code receives null for nil or a destroyed object.
    static T* Get(lua_State* L, int i) { return static_cast<T*>(detail::ToClassPtr(L, i, ClassOf<U>())); }
};

template <class T>
struct Stack<Engine::Ref<T>> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const Engine::Ref<T>& r) { return Stack<T*>::Push(L, r.get()); }
    static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
    static Engine::Ref<T> Get(lua_State* L, int i) { return Engine::Ref<T>(Stack<T*>::Get(L, i)); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
    static constexpr bool supported = true;
    static int Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            lua_pushnil(L);
            return 1;
        }
        if constexpr (std::is_base_of_v<Engine::Object, T>)
            return Stack<T*>::Push(L, p.get());  // the owner keeps it; scripts hold a weak handle
        else
            detail::PushHost(L, p.get(), ClassOf<T>(), nullptr, std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(p)));
        return 1;
    }
    static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
    static std::shared_ptr<T> Get(lua_State* L, int i) {
        T* p = Stack<T*>::Get(L, i);
        if (!p) return nullptr;
        Box* b = detail::ToBox(L, i);
        // Objects pushed from a plain pointer, engine objects among them, are boxed without an
        // owner. A shared_ptr built from the bare pointer would start a second count and delete
        // the object twice.
        if (!b->owner) throw Engine::InvalidCast("object is not owned by the scripts");
        // The aliasing constructor joins the owner's count but points at `p`, which may be a base
        // part of the owned object.
        return std::shared_ptr<T>(b->owner, p);
    }
};

}  // namespace Lua
