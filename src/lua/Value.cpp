// Script values seen from C++ and back.
#include <limits>

#include "lua/Lua.h"

namespace Lua {

// Yields an empty HostObject when the object is null or destroyed, when no registered class with a
// fromObject conversion fits its type name, or when that conversion gives null.
HostObject HostObjectOf(Engine::Object* obj) {
    if (!obj || obj->IsDestroyed()) return {};
    ClassInfo* cls = FindClass(obj->TypeName());
    if (!cls || !cls->fromObject) return {};
    void* p = cls->fromObject(obj);
    if (!p) return {};
    // The liveness record lets Dead() notice a later destruction; the owner stays null, so this
    // value does not own the object.
    return HostObject{p, cls, obj->liveness(), nullptr};
}

// kind() is the variant's index, so each std::get below matches its case only while Kind and the
// variant list their alternatives in the same order.
bool Value::AsBool() const {
    switch (kind()) {
        case Kind::Nil: return false;
        case Kind::Bool: return std::get<bool>(v_);
        // As in Lua, the number 0 and empty text count as true.
        default: return true;
    }
}

double Value::AsNumber() const {
    if (kind() == Kind::Number) return std::get<double>(v_);
    if (kind() == Kind::Integer) return double(std::get<int64_t>(v_));
    return 0;
}

int64_t Value::AsInteger() const {
    if (kind() == Kind::Integer) return std::get<int64_t>(v_);
    if (kind() == Kind::Number) {
        // Out of range (or NaN) the cast would be undefined: such a number saturates, NaN reads 0.
        const double d = std::get<double>(v_);
        if (!(d == d)) return 0;
        if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
        if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
        return int64_t(d);
    }
    return 0;
}

const std::string& Value::AsText() const {
    // Static because the result is a reference and must outlive the call.
    static const std::string empty;
    return kind() == Kind::Text ? std::get<std::string>(v_) : empty;
}

const Bytes& Value::AsBytes() const {
    static const Bytes empty;
    return kind() == Kind::Bytes ? std::get<Bytes>(v_) : empty;
}

// The pointer leads into this value and dies with it or with its next assignment.
const HostObject* Value::AsObject() const { return kind() == Kind::Object ? &std::get<HostObject>(v_) : nullptr; }
const Ref* Value::AsRef() const { return kind() == Kind::Ref ? &std::get<Ref>(v_) : nullptr; }

Value Value::FromStack(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return Value(lua_toboolean(L, index) != 0);
        // Numbers come back as Number, so an Integer 7 that was pushed returns as 7.0.
        case LUA_TNUMBER: return Value(double(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            // The explicit length keeps zero bytes inside the string; pushed Bytes come back as
            // Text.
            return Value(std::string(s, n));
        }
        case LUA_TUSERDATA:
            // Userdata that is not one of our boxes is kept as a Ref, like tables and functions.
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

}  // namespace Lua
