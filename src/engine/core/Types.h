#pragma once
// The type registry: full type name -> factory and field setters, so scenes and object templates
// can be described in JSON:
//   {"name", "active", "layer", "position": [x,y,z], "rotation": [x,y,z] (degrees), "scale": [x,y,z],
//    "components": [{"type": "HostFramework.LuaBehaviour", "fields": {...}}], "children": [...]}
// A field value may reference another object or component of the same template by relative path:
//   {"ref": "Panel/Bar"} or {"ref": "Panel/Bar", "component": "Engine.UI.Slider"}.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Component;
class SceneObject;
class Scene;

// Resolves references inside one template instance.
struct FieldContext {
    SceneObject* root = nullptr;
    // The object or component a {"ref": ...} value names, or nothing.
    Object* Resolve(const nlohmann::json& value) const;
    template <class T>
    T* ResolveAs(const nlohmann::json& value) const {
        return dynamic_cast<T*>(Resolve(value));
    }
};

class Types {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    using Setter = std::function<void(Component&, const nlohmann::json&, const FieldContext&)>;

    struct Entry {
        std::string name;
        Factory factory;
        std::unordered_map<std::string, Setter> fields;
    };

    // Registers a component type (once, usually from a static registrar in the type's .cpp).
    template <class T>
    class Builder {
    public:
        explicit Builder(Entry& e) : e_(e) {}
        Builder& Field(const std::string& name, Setter s) {
            e_.fields[name] = std::move(s);
            return *this;
        }
        // A plain member: numbers, bools, texts, lists of texts, JSON, or Ref<U>/U* to a referenced object.
        template <class M, class B>
            requires std::is_base_of_v<B, T>
        Builder& Field(const std::string& name, M B::*member) {
            e_.fields[name] = [member](Component& c, const nlohmann::json& v, const FieldContext& ctx) {
                B& t = static_cast<T&>(c);
                Assign(t.*member, v, ctx);
            };
            return *this;
        }

    private:
        template <class M>
        static void Assign(M& m, const nlohmann::json& v, const FieldContext& ctx) {
            if constexpr (std::is_same_v<M, nlohmann::json>) {
                m = v;
            } else if constexpr (std::is_pointer_v<M>) {
                using U = std::remove_pointer_t<M>;
                m = ctx.ResolveAs<U>(v);
            } else if constexpr (IsRef<M>::value) {
                m = M(ctx.ResolveAs<typename IsRef<M>::type>(v));
            } else {
                m = v.get<M>();
            }
        }
        Entry& e_;
    };

    template <class T>
    static Builder<T> Register(const std::string& fullName) {
        Entry& e = Add(fullName, [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); });
        return Builder<T>(e);
    }
    static Entry& Add(const std::string& fullName, Factory f);
    static const Entry* Find(std::string_view fullName);
    static std::shared_ptr<Component> Create(std::string_view fullName);

    // Builds an object tree from a template. Components are created, their fields set (references
    // resolved within the new tree), then the tree is placed below `parent` (or as a root of `scene`,
    // or of the active scene) and activated, so Awake sees its fields.
    static SceneObject* Instantiate(const nlohmann::json& description, SceneObject* parent = nullptr,
                                    Scene* scene = nullptr);
};

// Declares a static registrar in a .cpp: ENGINE_REGISTER_TYPE(MyType) { builder.Field(...); }
#define ENGINE_REGISTER_TYPE_CAT2(a, b) a##b
#define ENGINE_REGISTER_TYPE_CAT(a, b) ENGINE_REGISTER_TYPE_CAT2(a, b)

}  // namespace Engine
