#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}
SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, Scene* scene) {
    auto& sm = Runtime::Current().scenes();
    if (!scene) scene = sm.activeScene();
    if (!scene) scene = sm.CreateScene("Untitled");
    auto obj = std::make_shared<SceneObject>(std::move(name));
    SceneObject* raw = obj.get();
    raw->scene_ = scene;
    scene->roots_.push_back(std::move(obj));
    return raw;
}

Component* SceneObject::Attach(std::shared_ptr<Component> c, bool awakeNow) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    Runtime::Current().RegisterComponent(raw);
    if (awakeNow && activeInHierarchy()) {
        if (!raw->awoken_) {
            raw->awoken_ = true;
            Guard([&] { raw->Awake(); });
        }
        if (raw->enabled_ && !raw->enableCalled_ && !raw->IsDestroyed()) {
            raw->enableCalled_ = true;
            Guard([&] { raw->OnEnable(); });
            Runtime::Current().QueueStart(raw);
        }
    }
    return raw;
}

void SceneObject::ActivateTree() {
    if (!activeInHierarchy() || IsDestroyed()) return;
    // Index loops: hooks may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->IsDestroyed()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            Guard([&] { c->Awake(); });
        }
        if (c->enabled_ && !c->enableCalled_ && !c->IsDestroyed()) {
            c->enableCalled_ = true;
            Guard([&] { c->OnEnable(); });
            Runtime::Current().QueueStart(c);
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ActivateTree();
}

void SceneObject::OnHierarchyActiveChanged(bool nowActive) {
    if (nowActive) {
        ActivateTree();
        return;
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->IsDestroyed()) continue;
        c->StopAllRoutines();
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            Guard([&] { c->OnDisable(); });
        }
    }
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->activeSelf_) children_[i]->OnHierarchyActiveChanged(false);
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return !IsDestroyed();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    if (parentActive) OnHierarchyActiveChanged(active);
}

std::shared_ptr<SceneObject> SceneObject::TakeSelf() {
    std::vector<std::shared_ptr<SceneObject>>* list = nullptr;
    if (parent_) list = &parent_->children_;
    else if (scene_) list = &scene_->roots_;
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return nullptr;
    auto self = std::move(*it);
    list->erase(it);
    parent_ = nullptr;
    return self;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void SceneObject::SetParent(SceneObject* parent) {
    if (parent == parent_) return;
    for (auto* p = parent; p; p = p->parent_)
        if (p == this) throw ArgumentError("cannot parent an object below itself");
    bool wasActive = activeInHierarchy();
    auto self = TakeSelf();
    if (!self) return;
    if (parent) {
        parent_ = parent;
        SetSceneRecursive(parent->scene_);
        parent->children_.push_back(std::move(self));
    } else {
        Scene* s = scene_ ? scene_ : Runtime::Current().scenes().activeScene();
        SetSceneRecursive(s);
        s->roots_.push_back(std::move(self));
    }
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive && activeSelf_) OnHierarchyActiveChanged(nowActive);
}

void SceneObject::SetSiblingIndex(size_t index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [this](const std::shared_ptr<SceneObject>& o) { return o.get() == this; });
    if (it == list->end()) return;
    const auto from = size_t(it - list->begin());
    index = std::min(index, list->size() - 1);
    if (from < index) std::rotate(list->begin() + from, list->begin() + from + 1, list->begin() + index + 1);
    else if (from > index) std::rotate(list->begin() + index, list->begin() + from, list->begin() + from + 1);
}

int SceneObject::siblingIndex() const {
    const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return 0;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const SceneObject* next = nullptr;
        if (part == "..") next = cur->parent_;
        else
            for (auto& c : cur->children_)
                if (c->name() == part && !c->IsDestroyed()) {
                    next = c.get();
                    break;
                }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::Path() const {
    std::string p = name();
    for (auto* o = parent_; o; o = o->parent_) p = o->name() + "/" + p;
    return p;
}

glm::vec3 SceneObject::position() const {
    glm::vec3 p = localPosition;
    for (auto* o = parent_; o; o = o->parent_) p = o->localPosition + o->localRotation * (o->localScale * p);
    return p;
}

void SceneObject::DontDestroyOnLoad() {
    SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    auto& sm = Runtime::Current().scenes();
    Scene* persistent = sm.persistentScene();
    if (root->scene_ == persistent) return;
    auto self = root->TakeSelf();
    if (!self) return;
    root->SetSceneRecursive(persistent);
    persistent->roots_.push_back(std::move(self));
}

std::shared_ptr<Component> SceneObject::TakeComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return nullptr;
    auto keep = std::move(*it);
    components_.erase(it);
    return keep;
}

void SceneObject::AdoptForBuild(std::shared_ptr<SceneObject> child) {
    child->parent_ = this;
    child->SetSceneRecursive(scene_);
    children_.push_back(std::move(child));
}

void SceneObject::PlaceAsRoot(std::shared_ptr<SceneObject> self, Scene* scene) {
    parent_ = nullptr;
    SetSceneRecursive(scene);
    scene->roots_.push_back(std::move(self));
}

void SceneObject::DestroyObject() {
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (auto* c : comps)
        if (!c->IsDestroyed()) DestroyImmediate(c);
    std::vector<SceneObject*> kids;
    for (auto& ch : children_) kids.push_back(ch.get());
    for (auto* k : kids)
        if (!k->IsDestroyed()) DestroyImmediate(k);
    MarkDestroyed();
    auto self = TakeSelf();
    if (self && Runtime::Exists()) Runtime::Current().Bury(std::move(self));
}

void Component::DestroyObject() {
    if (enableCalled_) {
        enableCalled_ = false;
        Guard([&] { OnDisable(); });
    }
    StopAllRoutines();
    if (awoken_) Guard([&] { OnDestroy(); });
    StopAllRoutines();
    MarkDestroyed();
    if (owner_) {
        auto self = owner_->TakeComponent(this);
        if (self && Runtime::Exists()) Runtime::Current().Bury(std::move(self));
    }
}

void DestroyImmediate(Object* obj) {
    // A destroy asked for from the object's own OnDisable or OnDestroy is the one already running.
    if (!obj || obj->IsDestroyed() || obj->destroying_) return;
    obj->destroying_ = true;
    obj->DestroyObject();
}

void Destroy(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    if (Runtime::Exists()) Runtime::Current().QueueDestroy(obj);
    else DestroyImmediate(obj);
}

}  // namespace Engine
