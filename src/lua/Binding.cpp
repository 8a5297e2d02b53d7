// Class registry, userdata boxes, call trampolines, references and values.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <typeindex>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "lua/Lua.h"

namespace Lua {

// ---- class registry ----

std::vector<ClassInfo*>& AllClasses() {
    // A function-local static is built on first use, so a class can register from another file's
    // static initialiser whatever the order.
    static std::vector<ClassInfo*> all;
    return all;
}

namespace {
std::map<std::string, ClassInfo*, std::less<>>& ByName() {
    static std::map<std::string, ClassInfo*, std::less<>> map;
    return map;
}
std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>>& StaticInfos() {
    static std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> map;
    return map;
}
std::map<std::type_index, ClassInfo*>& ByType() {
    static std::map<std::type_index, ClassInfo*> map;
    return map;
}
int& NextIndex() {
    static int next = 0;
    return next;
}
}  // namespace

// Enters a class once in the list and the lookup maps; the registered flag turns later calls into
// no-ops. Indices count up from 0 in order of registration.
void RegisterClassInfo(ClassInfo* info) {
    if (info->registered) return;
    info->registered = true;
    info->index = NextIndex()++;
    AllClasses().push_back(info);
    // The typed description answers for the name (a static-only block does not take it over).
    auto& map = ByName();
    auto it = map.find(info->name);
    if (it == map.end() || (!it->second->identity && info->identity)) map[info->name] = info;
    if (info->type) ByType().emplace(std::type_index(*info->type), info);
}

ClassInfo* FindClass(const std::type_info& type) {
    auto& map = ByType();
    auto it = map.find(std::type_index(type));
    return it == map.end() ? nullptr : it->second;
}

ClassInfo* FindClass(std::string_view fullName) {
    auto& map = ByName();
    auto it = map.find(fullName);
    return it == map.end() ? nullptr : it->second;
}

// Gives the one record for static members under this name, making it on first request. FindClass
// may answer with a different record for the same name, when a typed class holds it.
ClassInfo& StaticClassInfo(std::string_view fullName) {
    auto& map = StaticInfos();
    auto it = map.find(fullName);
    if (it != map.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>();
    info->name = std::string(fullName);
    ClassInfo* raw = info.get();
    map.emplace(std::string(fullName), std::move(info));
    RegisterClassInfo(raw);
    return *raw;
}

// Turns a pointer to this class into a pointer to target by trying the bases depth first. Each
// step goes through that base's up function, because with multiple inheritance a base can lie at
// another address than the whole object. Null comes back when no path leads to target.
void* ClassInfo::CastTo(void* p, const ClassInfo* target) const {
    if (!p) return nullptr;
    if (this == target) return p;
    for (auto& [base, up] : bases)
        if (void* q = base->CastTo(up(p), target)) return q;
    return nullptr;
}

// Compares records by address, not by name; a class counts as deriving from itself.
bool ClassInfo::DerivesFrom(const ClassInfo* target) const {
    if (this == target) return true;
    for (auto& b : bases)
        if (b.first->DerivesFrom(target)) return true;
    return false;
}

// ---- core ----

void Core::Release(int slot) {
    // After the state has closed there is no registry to give the slot back to.
    if (!open.load(std::memory_order_acquire)) return;
    if (Engine::IsMainThread()) {
        luaL_unref(L, LUA_REGISTRYINDEX, slot);
        return;
    }
    // A Lua state must not be touched from two threads at once, so other threads leave the slot
    // for DrainReleases. The flag is read again because it can change while this thread waits for
    // the lock.
    std::lock_guard<std::mutex> lock(mutex);
    if (open.load(std::memory_order_relaxed)) pending.push_back(slot);
}

// Frees the slots other threads queued; it works on the Lua state, so it belongs on the main
// thread. The swap keeps the lock short, and the count returned includes slots dropped because the
// state had closed.
size_t Core::DrainReleases() {
    std::vector<int> slots;
    {
        std::lock_guard<std::mutex> lock(mutex);
        slots.swap(pending);
    }
    if (open.load(std::memory_order_acquire))
        for (int s : slots) luaL_unref(L, LUA_REGISTRYINDEX, s);
    return slots.size();
}

// ---- references ----

Ref::Ref(lua_State* L, int index) {
    // Nil takes no registry slot and leaves the reference empty.
    if (lua_isnoneornil(L, index)) return;
    State* s = State::From(L);
    if (!s) throw std::logic_error("not a state of the binding layer");
    lua_pushvalue(L, index);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    slot_ = std::shared_ptr<Slot>(new Slot{s->core(), ref});
}

// Copies of a Ref share one Slot, so the registry entry goes when the last copy dies, on whatever
// thread that is; Release sorts out the thread.
Ref::Slot::~Slot() { core->Release(ref); }

// Pushes one value, or nothing when the result is null, so callers must look at the result before
// they pop.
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

// Two references that are not valid are equal, a valid and an invalid one are not. Values of
// different states differ; within a state the comparison is raw and calls no __eq.
bool Ref::operator==(const Ref& o) const {
    if (!Valid() || !o.Valid()) return Valid() == o.Valid();
    if (slot_ == o.slot_) return true;
    if (slot_->core != o.slot_->core) return false;
    lua_State* L = Push();
    o.Push();
    const bool eq = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return eq;
}

// ---- values ----

HostObject HostObjectOf(Engine::Object* obj) {
    if (!obj || obj->IsDestroyed()) return {};
    ClassInfo* cls = FindClass(obj->TypeName());
    if (!cls || !cls->fromObject) return {};
    void* p = cls->fromObject(obj);
    if (!p) return {};
    return HostObject{p, cls, obj->liveness(), nullptr};
}

// Truth as in Lua: nil and false are false, while 0 and an empty text are true.
bool Value::AsBool() const {
    switch (kind()) {
        case Kind::Nil: return false;
        case Kind::Bool: return std::get<bool>(v_);
        default: return true;
    }
}

double Value::AsNumber() const {
    if (kind() == Kind::Number) return std::get<double>(v_);
    if (kind() == Kind::Integer) return double(std::get<int64_t>(v_));
    return 0;
}

// Numbers lose their fraction toward zero: 2.9 gives 2 and -2.9 gives -2. Texts are not parsed and
// give 0.
int64_t Value::AsInteger() const {
    if (kind() == Kind::Integer) return std::get<int64_t>(v_);
    if (kind() == Kind::Number) return int64_t(std::get<double>(v_));
    return 0;
}

const std::string& Value::AsText() const {
    static const std::string empty;
    return kind() == Kind::Text ? std::get<std::string>(v_) : empty;
}

const Bytes& Value::AsBytes() const {
    static const Bytes empty;
    return kind() == Kind::Bytes ? std::get<Bytes>(v_) : empty;
}

const HostObject* Value::AsObject() const { return kind() == Kind::Object ? &std::get<HostObject>(v_) : nullptr; }
const Ref* Value::AsRef() const { return kind() == Kind::Ref ? &std::get<Ref>(v_) : nullptr; }

// Numbers arrive as Number, not Integer, and byte strings as Text, so those two kinds do not
// survive a round trip through Lua. Things without a plain C++ form, such as tables and functions,
// are held by Ref.
Value Value::FromStack(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return Value(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER: return Value(double(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            return Value(std::string(s, n));
        }
        case LUA_TUSERDATA:
            if (Box* b = detail::ToBox(L, index)) return Value(HostObject{b->ptr, b->cls, b->alive, b->owner});
            [[fallthrough]];
        default: return Value(Ref(L, index));
    }
}

void Value::Push(lua_State* L) const {
    switch (kind()) {
        case Kind::Nil: lua_pushnil(L); break;
        case Kind::Bool: lua_pushboolean(L, std::get<bool>(v_)); break;
        case Kind::Number: lua_pushnumber(L, std::get<double>(v_)); break;
        // With Lua's usual double numbers, integers are exact up to 2^53: 9007199254740993 arrives
        // as 9007199254740992.
        case Kind::Integer: lua_pushnumber(L, lua_Number(std::get<int64_t>(v_))); break;
        case Kind::Text: {
            auto& s = std::get<std::string>(v_);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Kind::Bytes: {
            auto& b = std::get<Bytes>(v_);
            lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
            break;
        }
        case Kind::Object: detail::PushHostObject(L, std::get<HostObject>(v_)); break;
        case Kind::Ref: detail::PushRef(L, std::get<Ref>(v_)); break;
    }
}

// ---- boxes, metatables and trampolines ----

namespace detail {

// The address of kCacheKey, not its content, is the registry key of the box cache.
char kCacheKey;
char kStateKey;

void ThrowBadArgument(lua_State* L, int index, const char* expected) {
    throw BadArgument(index, std::string(expected) + " expected, got " + luaL_typename(L, index));
}

// Null for whatever is not a Box. The size is compared first, so magic is not read from a smaller
// foreign block.
Box* ToBox(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(Box)) return nullptr;
    auto* b = static_cast<Box*>(lua_touserdata(L, index));
    return b->magic == Box::kMagic ? b : nullptr;
}

// Nil and boxes of dead objects fit whatever the target is, in line with ToClassPtr, which reads
// both as null.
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
    void* p = b->cls->CastTo(b->ptr, &target);
    if (!p) throw BadArgument(index, target.name + " expected, got " + b->cls->name);
    return p;
}

// Stricter than ToClassPtr: a method cannot run without an object, so nil and dead boxes throw
// too.
void* CheckSelf(lua_State* L, int index, const ClassInfo& target) {
    Box* b = ToBox(L, index);
    if (!b) throw Engine::ArgumentError("bad self: " + target.name + " expected, got " + luaL_typename(L, index));
    if (b->Dead()) throw Engine::NullReference("the " + target.name + " object has been destroyed");
    void* p = b->cls->CastTo(b->ptr, &target);
    if (!p) throw Engine::InvalidCast("bad self: " + target.name + " expected, got " + b->cls->name);
    return p;
}

// Leaves exactly one value on L, which is nil if the reference has no state or belongs to another
// one.
void PushRef(lua_State* L, const Ref& r) {
    lua_State* own = r.L();
    if (!own) {
        lua_pushnil(L);
        return;
    }
    if (own != L) {
        // Coroutines share the registry of their state; another state does not.
        State* s = State::From(L);
        if (!s || s->L() != own) {
            lua_pushnil(L);
            return;
        }
    }
    r.Push();
    // r.Push works on the state's own stack, so for a coroutine the value is then moved to the
    // coroutine's stack.
    if (own != L) lua_xmove(own, L, 1);
}

int BuildMetatable(lua_State* L, const ClassInfo* cls);

// Metatables are kept in the registry under the address of their ClassInfo; a class that has none
// yet gets it built here, and either way one table is left on the stack.
void PushMetatable(lua_State* L, const ClassInfo* cls) {
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        BuildMetatable(L, cls);
    }
}

// Pushes the userdata for a C++ object and reuses the cached one, so that the same object is the
// same key in a script table. The stack ends one higher: the cache table sits at a fixed index, is
// replaced by the result, and the rest is cut off.
void PushHost(lua_State* L, void* typed, ClassInfo& cls, Engine::Object* obj, std::shared_ptr<void> owner) {
    if (!typed || (obj && obj->IsDestroyed())) {
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, &kCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int cache = lua_gettop(L);
    // Engine objects are keyed by instance id as a number, others by address as light userdata;
    // the two key types cannot collide.
    if (obj) {
        lua_pushnumber(L, lua_Number(obj->InstanceId()));
    } else {
        if (!cls.identity) throw Engine::InvalidCast("class is not exposed to scripts");
        lua_pushlightuserdata(L, const_cast<void*>(cls.identity(typed)));
    }
    lua_pushvalue(L, -1);
    lua_rawget(L, cache);
    if (Box* b = ToBox(L, -1)) {
        // Without an instance id the address alone proves little: a struct and its first member
        // share it. Hence the cached box must be of a related class.
        if (!b->Dead() && (obj || b->cls->DerivesFrom(&cls) || cls.DerivesFrom(b->cls))) {
            // A box first pushed without an owner takes one when offered, and so helps keep the
            // object alive.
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
        // An object reached through a base pointer is exposed as its own class if that is
        // registered, so scripts see the derived members.
        ClassInfo* d = FindClass(obj->TypeName());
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
    // The Box is built in Lua's memory before the metatable with __gc is attached, so BoxGc does
    // not meet raw memory.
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

namespace {

int Dispatch(lua_State* L, const OverloadSet& set) {
    const auto& list = set.list;
    // A lone overload is called without checking count or types, so whatever it finds wrong is
    // reported by the call itself.
    if (list.size() == 1) return list[0].invoke(L, list[0].fn.get());
    const int n = lua_gettop(L);
    // Exact counts go first: with 2 arguments, a fixed overload of arity 2 beats a variadic one of
    // arity 1 even if that was added earlier. Within a pass the first match in order of adding
    // wins.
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
        luaL_where(L, 1);
        // For example: bad argument #2 to 'A.Move' (number expected, got nil), after the script
        // position.
        lua_pushfstring(L, "bad argument #%d to '%s' (%s)", e.index, set->qualified.c_str(), e.what());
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

// The set is the closure's upvalue as a bare pointer, so the class records must outlive the Lua
// state.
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

// The Lua index function passes the set first; once it is removed, self is argument 1 as the
// getter expects.
int CallGetter(lua_State* L) {
    auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return CallSet(L, set);
}

void PushIndexFunction(lua_State* L, int methods, int getters) {
    // sizeof counts the closing zero, which is not part of the chunk.
    if (luaL_loadbuffer(L, kIndexFactory, sizeof(kIndexFactory) - 1, "=index") != 0) lua_error(L);
    lua_pushvalue(L, methods);
    lua_pushvalue(L, getters);
    lua_pushcfunction(L, CallGetter);
    lua_call(L, 3, 1);
}

// Called with self, key, value. Dropping the key leaves self and value as the setter's arguments;
// a key without a setter raises an error, so instances take no fields of their own.
int InstanceNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_islightuserdata(L, -1)) {
        auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        lua_remove(L, 2);
        return CallSet(L, set);
    }
    Box* b = ToBox(L, 1);
    return luaL_error(L, "cannot set field '%s' of %s", lua_tostring(L, 2), b ? b->cls->name.c_str() : "?");
}

int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_islightuserdata(L, -1)) {
        auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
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
        // Removing table and key leaves the value as sole argument.
        lua_remove(L, 1);
        lua_remove(L, 1);
        return CallSet(L, set);
    }
    lua_pop(L, 1);
    lua_rawset(L, 1);  // scripts may add their own fields to a class table
    return 0;
}

int ConstructorCall(lua_State* L) {
    lua_remove(L, 1);
    return CallSet(L, static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1))));
}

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
        // Engine objects compare by their liveness token, which does not touch the object and so
        // works after its destruction; others compare by identity address.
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
    for (auto& b : cls->bases) FillMembers(L, b.first, methods, getters, setters);
    for (auto& [name, set] : cls->methods) {
        lua_pushlstring(L, name.data(), name.size());
        PushSetClosure(L, set.get());
        lua_rawset(L, methods);
    }
    for (auto& [name, prop] : cls->properties) {
        if (prop.get) {
            lua_pushlstring(L, name.data(), name.size());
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
    // The walk holds just the current table: for A.B it goes from the globals to A, then B. A
    // value in the way that is no table is replaced by a new one.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    while (!path.empty()) {
        const size_t dot = path.find('.');
        std::string_view part = path.substr(0, dot);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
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

// Fills the global class table. Statics become plain fields, while static properties go into the
// __sget and __sset tables, which the metatable's functions hold as upvalues.
void BindStatics(lua_State* L, const ClassInfo* cls) {
    PushClassTable(L, cls->name);
    const int table = lua_gettop(L);
    for (auto& [name, set] : cls->statics) {
        lua_pushlstring(L, name.data(), name.size());
        PushSetClosure(L, set.get());
        lua_rawset(L, table);
    }
    // Two records may share a name, such as a typed class and a static block; the second reuses
    // the first's metatable and adds to its tables.
    if (!lua_getmetatable(L, table)) {
        lua_newtable(L);
        lua_newtable(L);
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
        // New is a second way to construct, A.New(x) beside A(x), unless the class has its own
        // static of that name.
        if (!cls->statics.count("New")) {
            PushSetClosure(L, cls->constructors.get());
            lua_setfield(L, table, "New");
        }
    }
    lua_settop(L, table - 1);
}

}  // namespace

int BuildMetatable(lua_State* L, const ClassInfo* cls) {
    lua_newtable(L);
    const int mt = lua_gettop(L);
    lua_newtable(L);
    lua_newtable(L);
    lua_newtable(L);
    // Indices mt + 1 to mt + 3 are the methods, getters and setters tables; the setters must stay
    // on top, since the closure below takes them as its upvalue.
    FillMembers(L, cls, mt + 1, mt + 2, mt + 3);
    lua_pushcclosure(L, InstanceNewIndex, 1);  // setters
    lua_setfield(L, mt, "__newindex");
    PushIndexFunction(L, mt + 1, mt + 2);
    lua_setfield(L, mt, "__index");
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
        if (cls->identity) {
            BuildMetatable(L, cls);
            lua_pop(L, 1);
        }
    }
}

// Turns a script error into a C++ Error. Function and arguments must be on top of the stack; on
// failure the stack is cut back to base.
void ProtectedCall(lua_State* L, int base, int nargs, int nresults) {
    if (lua_pcall(L, nargs, nresults, 0) != 0) {
        // Copied before lua_settop, after which Lua may collect the string.
        std::string msg = lua_isstring(L, -1) ? lua_tostring(L, -1)
                                               : std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
        lua_settop(L, base);
        throw Error(msg);
    }
}

void AddOverload(std::map<std::string, std::shared_ptr<OverloadSet>, std::less<>>& map, const std::string& cls,
                 std::string_view name, Overload o) {
    auto it = map.find(name);
    if (it == map.end()) {
        auto set = std::make_shared<OverloadSet>();
        set->qualified = cls + "." + std::string(name);
        it = map.emplace(std::string(name), std::move(set)).first;
    }
    // Dispatch tries overloads in list order, so the order of adding decides between two that both
    // match.
    it->second->list.push_back(std::move(o));
}

std::shared_ptr<OverloadSet> SingleSet(const std::string& cls, std::string_view name, Overload o) {
    auto set = std::make_shared<OverloadSet>();
    set->qualified = cls + "." + std::string(name);
    set->list.push_back(std::move(o));
    return set;
}

}  // namespace detail
}  // namespace Lua
