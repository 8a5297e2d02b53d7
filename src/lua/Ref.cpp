// References to script functions and tables held from C++.
#include "lua/Lua.h"

namespace Lua {

Ref::Ref(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return;
    State* s = State::From(L);
    if (!s) throw std::logic_error("not a state of the binding layer");
    // luaL_ref pops the value it stores, so a copy goes on top first and the caller's stack keeps
    // both its height and its value.
    lua_pushvalue(L, index);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    slot_ = std::shared_ptr<Slot>(new Slot{s->core(), ref});
}

Ref::Slot::~Slot() { core->Release(ref); }

lua_State* Ref::Push() const {
    lua_State* L = this->L();
    if (L) lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref);
    return L;
}

int Ref::Type() const {
    lua_State* L = Push();
    if (!L) return LUA_TNONE;
    const int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

bool Ref::operator==(const Ref& o) const {
    if (!Valid() || !o.Valid()) return Valid() == o.Valid();
    if (slot_ == o.slot_) return true;
    if (slot_->core != o.slot_->core) return false;
    // Two references taken separately from one table hold different slots, so the values
    // themselves are compared. Both pushes land on the same L because the cores are equal, and the
    // raw comparison runs no __eq metamethod.
    lua_State* L = Push();
    o.Push();
    const bool eq = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return eq;
}

}  // namespace Lua
