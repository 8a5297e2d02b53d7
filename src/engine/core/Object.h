#pragma once
// Base of everything the engine can destroy (scene objects, components, assets), and the weak
// handle through which everybody but the owner refers to one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/util/Errors.h"

namespace Engine {

class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Unique for the process, never reused; scripts key object identity on it.
    uint64_t InstanceId() const { return id_; }
    bool IsDestroyed() const { return !alive_->alive; }

    // Full type name as scripts and data see it ("HostFramework.GameManager").
    virtual std::string_view TypeName() const { return "Engine.Object"; }

    struct Liveness {
        bool alive = true;
    };
    const std::shared_ptr<Liveness>& liveness() const { return alive_; }

protected:
    // Marks the object destroyed; every Ref to it reads as nothing from now on.
    void MarkDestroyed() { alive_->alive = false; }
    // What destroying this kind of object means (components run their hooks, scene objects take their
    // children and components with them). Called once, by Engine::DestroyImmediate.
    virtual void DestroyObject() { MarkDestroyed(); }
    friend void DestroyImmediate(Object* obj);

private:
    std::string name_;
    uint64_t id_;
    std::shared_ptr<Liveness> alive_;
    // Set while the object's destruction runs: its hooks (scripts among them) may ask again.
    bool destroying_ = false;
};

// Declares the full type name of an engine type in its class body.
#define ENGINE_TYPE_NAME(full)                                                                  \
public:                                                                                         \
    static constexpr std::string_view StaticTypeName{full};                                     \
    std::string_view TypeName() const override { return StaticTypeName; }

// Weak handle: false once the object is destroyed (or freed). Cheap to copy; main thread only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), alive_(p ? p->liveness() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.raw()), alive_(other.token()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const std::shared_ptr<U>& p) : Ref(p.get()) {}

    T* get() const { return (ptr_ && alive_ && alive_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_ = nullptr; alive_.reset(); }

    // Same object (a destroyed one compares by its old address).
    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(ptr_) == static_cast<const void*>(o.raw()); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    T* raw() const { return ptr_; }
    const std::shared_ptr<Object::Liveness>& token() const { return alive_; }

    template <class U>
    Ref<U> As() const {
        if (auto* p = dynamic_cast<U*>(get())) return Ref<U>(p);
        return {};
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Object::Liveness> alive_;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};

}  // namespace Engine
