#pragma once
// References from C++ to script values (functions, tables, coroutines). A reference knows the
// state it points into: once that state is closed it reads as unset. Copies share one registry
// slot; the last copy releases it, from any thread (off the main thread through the release queue).
// The call and field templates are defined in lua/Call.h: include it (or lua/Lua.h) to use them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lua/Core.h"

namespace Lua {

class Ref {
public:
    Ref() = default;
    // Takes the value at `index` of the stack (does not pop it). Nil gives an unset reference.
    Ref(lua_State* L, int index);

    // Set while the state it points into is open.
    bool Valid() const { return slot_ && slot_->core->open.load(std::memory_order_acquire); }
    explicit operator bool() const { return Valid(); }
    uint64_t Generation() const { return slot_ ? slot_->core->generation : 0; }
    void Reset() { slot_.reset(); }

    // Pushes the value (nil when unset) and returns the state, or null when unset.
    lua_State* Push() const;
    // Pushes the value onto L, which the caller has checked is L() (set, so the state is open):
    // the hot paths check once and push without a second look.
    void PushOwn(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref); }
    int Type() const;  // LUA_T* of the value, LUA_TNONE when unset
    lua_State* L() const { return Valid() ? slot_->core->L : nullptr; }

    // Same script value (raw equality), or both unset.
    bool operator==(const Ref& o) const;

private:
    struct Slot {
        std::shared_ptr<Core> core;
        int ref;
        ~Slot();
    };
    std::shared_ptr<Slot> slot_;
};

class Function : public Ref {
public:
    using Ref::Ref;
    Function() = default;
    explicit Function(Ref r) : Ref(std::move(r)) {}

    // Protected call; a script error comes back as Lua::Error with the raw message.
    // R may be void, a value type, or std::tuple<...> for several results.
    template <class R = void, class... A>
    R Call(A&&... args) const;
};

class Table : public Ref {
public:
    using Ref::Ref;
    Table() = default;
    explicit Table(Ref r) : Ref(std::move(r)) {}

    template <class T>
    T Get(std::string_view key) const;
    template <class T>
    void Set(std::string_view key, const T& value) const;
    // The field as a function reference (unset when it is not a function).
    Function GetFunction(std::string_view key) const;
    // Calls the field when it is a function (protected); false when it is not. The field is looked
    // up on every call, as t[key] in a script would find it, so a method the scripts replace is the
    // one called next.
    template <class... A>
    bool CallField(std::string_view key, A&&... args) const;

private:
    // Pushes a script closure of `nargs` parameters that looks up this table's `key` and calls it
    // with them. The closure is made on the first such call and kept, so a per-frame hook pushes
    // one function, as a plain call would.
    void PushFieldCaller(lua_State* L, std::string_view key, int nargs) const {
        for (const FieldCaller& c : callers_)
            if (c.nargs == nargs && c.key == key) return c.caller.PushOwn(L);
        MakeFieldCaller(L, key, nargs);
    }
    void MakeFieldCaller(lua_State* L, std::string_view key, int nargs) const;
    struct FieldCaller {
        std::string key;
        int nargs;
        Ref caller;
    };
    mutable std::vector<FieldCaller> callers_;
};

}  // namespace Lua
