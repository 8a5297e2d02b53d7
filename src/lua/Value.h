#pragma once
// A script value held on the C++ side: nil, bool, number, 64-bit integer (travels as a number),
// text, byte buffer (travels as a binary-safe string), host object, or a reference to a function
// or table. Used where a member takes or gives values of any type.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "lua/Ref.h"

namespace Lua {

// A host object as a value: what a userdata box carries.
struct HostObject {
    void* ptr = nullptr;
    const ClassInfo* cls = nullptr;
    std::shared_ptr<Engine::Object::Liveness> alive;
    std::shared_ptr<void> owner;

    bool Dead() const { return alive && !alive->alive; }
    // The object as T (registered class), or null when destroyed or unrelated.
    template <class T>
    T* As() const {
        if (!ptr || Dead()) return nullptr;
        return static_cast<T*>(cls->CastTo(ptr, &ClassOf<T>()));
    }
};

// An engine object as a value, typed as its most-derived registered class (empty when none is).
HostObject HostObjectOf(Engine::Object* obj);

class Value {
public:
    enum class Kind { Nil, Bool, Number, Integer, Text, Bytes, Object, Ref };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(double(f)) {}
    Value(int i) : v_(int64_t(i)) {}
    Value(int64_t i) : v_(i) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Lua::Bytes b) : v_(std::move(b)) {}
    Value(HostObject o) : v_(std::move(o)) {}
    Value(Lua::Ref r) : v_(std::move(r)) {}

    Kind kind() const { return Kind(v_.index()); }
    bool IsNil() const { return kind() == Kind::Nil; }
    bool AsBool() const;            // Lua truth: nil and false are false
    double AsNumber() const;        // numbers and integers; 0 otherwise
    int64_t AsInteger() const;      // numbers truncated, saturating at the ends; NaN and others 0
    const std::string& AsText() const;  // "" unless text
    const Lua::Bytes& AsBytes() const;
    const HostObject* AsObject() const;
    const Lua::Ref* AsRef() const;

    static Value FromStack(lua_State* L, int index);
    void Push(lua_State* L) const;

private:
    std::variant<std::monostate, bool, double, int64_t, std::string, Lua::Bytes, HostObject, Lua::Ref> v_;
};

using Values = std::vector<Value>;

}  // namespace Lua
