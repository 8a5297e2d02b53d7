#pragma once
// An object of a scene: name, active flag, layer, transform (parent, ordered children, local
// position/rotation/scale) and an ordered list of components.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class Scene;

class SceneObject : public Object {
    ENGINE_TYPE_NAME("Engine.SceneObject")
public:
    explicit SceneObject(std::string name);
    ~SceneObject() override;

    // A new root object in the active scene (or the given one). The scene owns it.
    static SceneObject* Create(std::string name, Scene* scene = nullptr);

    // Adds a component; its Awake (and OnEnable) run inside this call when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), true);
        return raw;
    }
    // Attaches a component made elsewhere (the type registry); with awakeNow false the caller
    // activates it later (after setting its fields).
    Component* Attach(std::shared_ptr<Component> c, bool awakeNow);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    // The first component of exactly this kind (subclasses not counted).
    template <class T>
    T* GetComponentExact() const {
        for (auto& c : components_)
            if (Component* raw = c.get(); raw && typeid(*raw) == typeid(T) && !raw->IsDestroyed()) return static_cast<T*>(raw);
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Every live T on this object and below, depth first (an object's own before its children's);
    // inactive objects are passed over unless includeInactive.
    template <class T, class F>
    void ForEachComponentInChildren(bool includeInactive, F&& f) const {
        if (includeInactive || activeInHierarchy())
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) f(*t);
        for (auto& ch : children_) ch->ForEachComponentInChildren<T>(includeInactive, f);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachComponentInChildren<T>(includeInactive, [&](T& t) { out.push_back(&t); });
        return out;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Transform.
    SceneObject* parent() const { return parent_; }
    // Moves this object below `parent` (nullptr: a root of its scene), at the end of its children.
    void SetParent(SceneObject* parent);
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int siblingIndex() const;
    // Moves this object to `index` among its siblings (past the end: last).
    void SetSiblingIndex(size_t index);
    // Finds a descendant by path ("a/b/c"), relative to this object.
    SceneObject* Find(std::string_view path) const;
    std::string Path() const;  // "root/child/this"

    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};
    glm::vec3 position() const;  // world position (parents' scale and rotation applied)

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    int layer = 0;

    Scene* scene() const { return scene_; }
    // Keeps the object (a root) across scene loads.
    void DontDestroyOnLoad();

    // Runs Awake/OnEnable for the components of this subtree that are active and have not yet
    // had them (after creating a template with deferred components).
    void ActivateTree();

    // Engine internals: removing a component, and building object trees from data.
    std::shared_ptr<Component> TakeComponent(Component* c);
    void SetActiveFlagForBuild(bool active) { activeSelf_ = active; }
    void AdoptForBuild(std::shared_ptr<SceneObject> child);
    void PlaceAsRoot(std::shared_ptr<SceneObject> self, Scene* scene);

private:
    friend class Runtime;
    friend class Scene;
    std::shared_ptr<SceneObject> TakeSelf();
    void SetSceneRecursive(Scene* scene);
    void OnHierarchyActiveChanged(bool nowActive);

    std::vector<std::shared_ptr<Component>> components_;
    std::vector<std::shared_ptr<SceneObject>> children_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;


protected:
    void DestroyObject() override;
};

// Destroys an object (scene object, component or asset) at the end of the frame.
void Destroy(Object* obj);
// Destroys it now.
void DestroyImmediate(Object* obj);

}  // namespace Engine
