// Userdata boxes: one box per host object and state, checked and cast on the way in.
#include <new>

#include "lua/Lua.h"

namespace Lua {
namespace detail {

// Only the address counts: as light userdata it is the registry key of the table in which PushHost
// looks up and stores boxes.
char kCacheKey;
char kStateKey;

void ThrowBadArgument(lua_State* L, int index, const char* expected) {
    throw BadArgument(index, std::string(expected) + " expected, got " + luaL_typename(L, index));
}

// Type and size are tested before the magic is read, so light userdata and smaller foreign
// userdata are never read as a Box. A dead box is still returned; callers test Dead() themselves.
Box* ToBox(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(Box)) return nullptr;
    auto* b = static_cast<Box*>(lua_touserdata(L, index));
    return b->magic == Box::kMagic ? b : nullptr;
}

// Accepts what ToClassPtr turns into a null pointer, so nil, an absent argument and a dead box of
// whatever class all pass.
bool IsClass(lua_State* L, int index, const ClassInfo& target) {
    if (lua_isnoneornil(L, index)) return true;
    Box* b = ToBox(L, index);
    return b && (b->Dead() || b->cls->DerivesFrom(&target));
}

void* ToClassPtr(lua_State* L, int index, const ClassInfo& target) {
    if (lua_isnoneornil(L, index)) return nullptr;
    Box* b = ToBox(L, index);
    if (!b) ThrowBadArgument(L, index, target.name.c_str());
    if (b->Dead()) return nullptr;  // a destroyed object reads as nothing
    // The stored pointer is typed as the box's own class, and a base may sit at another address,
    // so it has to go through CastTo.
    void* p = b->cls->CastTo(b->ptr, &target);
    if (!p) throw BadArgument(index, target.name + " expected, got " + b->cls->name);
    return p;
}

void* RequireClassPtr(lua_State* L, int index, const ClassInfo& target) {
    if (void* p = ToClassPtr(L, index, target)) return p;
    if (lua_isnoneornil(L, index)) ThrowBadArgument(L, index, target.name.c_str());
    throw BadArgument(index, target.name + " expected, got a destroyed object");
}

void* CheckSelf(lua_State* L, int index, const ClassInfo& target) {
    Box* b = ToBox(L, index);
    if (!b) ThrowBadArgument(L, index, target.name.c_str());
    if (b->Dead()) throw Engine::NullReference("the " + target.name + " object has been destroyed");
    void* p = b->cls->CastTo(b->ptr, &target);
    if (!p) throw BadArgument(index, target.name + " expected, got " + b->cls->name);
    return p;
}

void PushRef(lua_State* L, const Ref& r) {
    lua_State* own = r.L();
    if (own == L) return r.PushOwn(L);
    // Coroutines share the registry of their state; another state does not.
    const State* s = own ? State::From(L) : nullptr;
    if (!s || s->L() != own) {
        lua_pushnil(L);
        return;
    }
    // lua_xmove works only between threads of one Lua state, which the test above has established.
    r.PushOwn(own);
    lua_xmove(own, L, 1);
}

int BuildMetatable(lua_State* L, const ClassInfo* cls);

// Leaves one value on the stack. BuildMetatable has to leave its table on top, because PushHost
// hands it straight to lua_setmetatable.
void PushMetatable(lua_State* L, const ClassInfo* cls) {
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        BuildMetatable(L, cls);
    }
}

namespace {
// An engine object whose own type is not exposed (a stand-in's private kind, say) reaches the
// scripts as the most derived exposed class it is, so they keep that class's members. Once per
// object and state: the box is kept afterwards.
ClassInfo* NearestExposed(Engine::Object* obj) {
    ClassInfo* best = nullptr;
    for (ClassInfo* c : AllClasses())
        if (c->registered && c->identity && c->fromObject && (!best || c->DerivesFrom(best)) && c->fromObject(obj))
            best = c;
    return best;
}
}  // namespace

void PushHost(lua_State* L, void* typed, ClassInfo& cls, Engine::Object* obj, std::shared_ptr<void> owner) {
    if (!typed || (obj && obj->IsDestroyed())) {
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, &kCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int cache = lua_gettop(L);
    if (obj) {
        lua_pushnumber(L, lua_Number(obj->InstanceId()));
    } else {
        if (!cls.identity) throw Engine::InvalidCast("class is not exposed to scripts");
        lua_pushlightuserdata(L, const_cast<void*>(cls.identity(typed)));
    }
    lua_pushvalue(L, -1);
    lua_rawget(L, cache);
    if (Box* b = ToBox(L, -1)) {
        if (!b->Dead() && (obj || b->cls->DerivesFrom(&cls) || cls.DerivesFrom(b->cls))) {
            if (!b->owner && owner) b->owner = std::move(owner);
            lua_replace(L, cache);
            lua_settop(L, cache);
            return;
        }
    }
    lua_pop(L, 1);
    const ClassInfo* use = &cls;
    void* ptr = typed;
    if (obj) {
        ClassInfo* d = FindClass(obj->TypeName());
        if (!d || !d->registered) d = NearestExposed(obj);
        if (d && d != &cls && d->fromObject)
            if (void* p = d->fromObject(obj)) {
                use = d;
                ptr = p;
            }
    } else if (cls.dynamicType) {
        // The object's own registered class; its most-derived address is a pointer of that class.
        const std::type_info& ti = cls.dynamicType(typed);
        if (ti != *cls.type)
            if (ClassInfo* d = FindClass(ti); d && d->registered) {
                use = d;
                ptr = const_cast<void*>(cls.identity(typed));
            }
    }
    if (!use->registered)
        throw Engine::InvalidCast(std::string("type ") + (obj ? std::string(obj->TypeName()) : std::string("?")) +
                                  " is not exposed to scripts");
    void* mem = lua_newuserdata(L, sizeof(Box));
    Box* b = new (mem) Box();
    b->ptr = ptr;
    b->cls = use;
    if (obj) b->alive = obj->liveness();
    b->owner = std::move(owner);
    PushMetatable(L, use);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_replace(L, cache);
    lua_settop(L, cache);
}

void PushHostObject(lua_State* L, const HostObject& o) {
    if (!o.ptr || o.Dead() || !o.cls) {
        lua_pushnil(L);
        return;
    }
    auto& cls = const_cast<ClassInfo&>(*o.cls);
    Engine::Object* obj = (o.alive && cls.toObject) ? cls.toObject(o.ptr) : nullptr;
    PushHost(L, o.ptr, cls, obj, o.owner);
}

}  // namespace detail
}  // namespace Lua
