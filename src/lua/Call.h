#pragma once
// Calls from C++ into scripts: protected, no C++ allocation for plain arguments.
#include "lua/Stack.h"

namespace Lua {

namespace detail {
template <class R>
struct Results {
    static constexpr int count = 1;
    static R Get(lua_State* L, int first) { return Stack<R>::Get(L, first); }
};
template <>
struct Results<void> {
    static constexpr int count = 0;
};
template <class... T>
struct Results<std::tuple<T...>> {
    static constexpr int count = sizeof...(T);
    static std::tuple<T...> Get(lua_State* L, int first) { return GetAll(L, first, std::index_sequence_for<T...>{}); }
    template <size_t... I>
    static std::tuple<T...> GetAll(lua_State* L, int first, std::index_sequence<I...>) {
        return std::tuple<T...>{Stack<T>::Get(L, first + int(I))...};
    }
};
template <>
struct Results<Values> {
    static constexpr int count = LUA_MULTRET;
    static Values Get(lua_State* L, int first) {
        Values v;
        const int top = lua_gettop(L);
        v.reserve(size_t(top - first + 1));
        for (int i = first; i <= top; ++i) v.push_back(Value::FromStack(L, i));
        return v;
    }
};

// Runs lua_pcall on the function and arguments above `base`; throws Lua::Error on failure.
void ProtectedCall(lua_State* L, int base, int nargs, int nresults);
// t[key] with metamethods, protected: pushes the value / sets the value on top (popped).
void ProtectedGetField(lua_State* L, int table, std::string_view key);
void ProtectedSetField(lua_State* L, int table, std::string_view key);
// Pushes the function that makes field callers (made once per state): given (table, key) it
// returns a closure that calls table[key](...) when that is a function and answers whether it was.
void PushFieldCallerMaker(lua_State* L);
}  // namespace detail

template <class R, class... A>
R Function::Call(A&&... args) const {
    lua_State* L = this->L();
    if (!L) throw Engine::NullReference("script function reference is not set");
    const int base = lua_gettop(L);
    lua_checkstack(L, int(sizeof...(A)) + LUA_MINSTACK);
    PushOwn(L);
    const int nargs = (0 + ... + Stack<std::decay_t<A>>::Push(L, args));
    detail::ProtectedCall(L, base, nargs, detail::Results<R>::count);
    if constexpr (std::is_void_v<R>) {
        lua_settop(L, base);
    } else {
        struct Restore {
            lua_State* L;
            int top;
            ~Restore() { lua_settop(L, top); }
        } restore{L, base};
        return detail::Results<R>::Get(L, base + 1);
    }
}

template <class... A>
bool Table::CallField(std::string_view key, A&&... args) const {
    lua_State* L = this->L();
    if (!L) return false;
    const int base = lua_gettop(L);
    lua_checkstack(L, int(sizeof...(A)) + LUA_MINSTACK);
    // Most arguments are one script value each; a caller for another count replaces the guess.
    constexpr int guess = int(sizeof...(A));
    PushFieldCaller(L, key, guess);
    const int nargs = (0 + ... + Stack<std::decay_t<A>>::Push(L, args));
    if (nargs != guess) {
        PushFieldCaller(L, key, nargs);
        lua_replace(L, base + 1);
    }
    detail::ProtectedCall(L, base, nargs, 1);
    const bool called = lua_toboolean(L, -1) != 0;
    lua_settop(L, base);
    return called;
}

template <class T>
T Table::Get(std::string_view key) const {
    lua_State* L = this->L();
    if (!L) throw Engine::NullReference("script table reference is not set");
    const int base = lua_gettop(L);
    detail::PushRef(L, *this);
    detail::ProtectedGetField(L, base + 1, key);
    struct Restore {
        lua_State* L;
        int top;
        ~Restore() { lua_settop(L, top); }
    } restore{L, base};
    return Stack<T>::Get(L, -1);
}

template <class T>
void Table::Set(std::string_view key, const T& value) const {
    lua_State* L = this->L();
    if (!L) throw Engine::NullReference("script table reference is not set");
    const int base = lua_gettop(L);
    detail::PushRef(L, *this);
    Stack<T>::Push(L, value);
    detail::ProtectedSetField(L, base + 1, key);
    lua_settop(L, base);
}

}  // namespace Lua
