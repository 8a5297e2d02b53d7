#include "engine/core/Types.h"

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {

std::map<std::string, Types::Entry, std::less<>>& Registry() {
    static std::map<std::string, Types::Entry, std::less<>> r;
    return r;
}

glm::vec3 Vec3(const nlohmann::json& v, glm::vec3 fallback) {
    if (!v.is_array() || v.size() < 2) return fallback;
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : fallback.z};
}

struct PendingFields {
    Component* component;
    const nlohmann::json* fields;
};

std::shared_ptr<SceneObject> BuildTree(const nlohmann::json& d, std::vector<PendingFields>& pending) {
    auto obj = std::make_shared<SceneObject>(d.value("name", std::string("GameObject")));
    obj->SetActiveFlagForBuild(d.value("active", true));
    obj->layer = d.value("layer", 0);
    if (auto it = d.find("position"); it != d.end()) obj->localPosition = Vec3(*it, obj->localPosition);
    if (auto it = d.find("scale"); it != d.end()) obj->localScale = Vec3(*it, obj->localScale);
    // Euler angles in degrees, applied z, then x, then y (a camera's pitch and heading read naturally).
    if (auto it = d.find("rotation"); it != d.end()) obj->localRotation = EulerDegrees(Vec3(*it, glm::vec3(0.f)));
    if (auto it = d.find("components"); it != d.end() && it->is_array()) {
        for (auto& cd : *it) {
            std::string type = cd.value("type", std::string());
            auto c = Types::Create(type);
            if (!c) throw ArgumentError("unknown component type '" + type + "'");
            if (cd.contains("enabled")) c->setEnabled(cd["enabled"].get<bool>());
            Component* raw = obj->Attach(std::move(c), false);
            if (auto f = cd.find("fields"); f != cd.end() && f->is_object()) pending.push_back({raw, &*f});
        }
    }
    if (auto it = d.find("children"); it != d.end() && it->is_array())
        for (auto& ch : *it) obj->AdoptForBuild(BuildTree(ch, pending));
    return obj;
}

}  // namespace

Object* FieldContext::Resolve(const nlohmann::json& value) const {
    if (!root || !value.is_object()) return nullptr;
    auto r = value.find("ref");
    if (r == value.end() || !r->is_string()) return nullptr;
    SceneObject* target = root->Find(r->get<std::string>());
    if (!target) return nullptr;
    auto c = value.find("component");
    if (c == value.end()) return target;
    const std::string type = c->get<std::string>();
    for (auto& comp : target->components())
        if (comp->TypeName() == type && !comp->IsDestroyed()) return comp.get();
    return nullptr;
}

Types::Entry& Types::Add(const std::string& fullName, Factory f) {
    auto& e = Registry()[fullName];
    e.name = fullName;
    e.factory = std::move(f);
    return e;
}

const Types::Entry* Types::Find(std::string_view fullName) {
    auto& r = Registry();
    auto it = r.find(fullName);
    return it == r.end() ? nullptr : &it->second;
}

std::shared_ptr<Component> Types::Create(std::string_view fullName) {
    const Entry* e = Find(fullName);
    return e && e->factory ? e->factory() : nullptr;
}

SceneObject* Types::Instantiate(const nlohmann::json& description, SceneObject* parent, Scene* scene) {
    std::vector<PendingFields> pending;
    auto root = BuildTree(description, pending);
    FieldContext ctx{root.get()};
    for (auto& p : pending) {
        const Entry* e = Find(p.component->TypeName());
        for (auto& [key, value] : p.fields->items()) {
            auto it = e ? e->fields.find(key) : decltype(e->fields.end()){};
            if (!e || it == e->fields.end()) {
                Log::Warning("unknown field '" + key + "' of " + std::string(p.component->TypeName()));
                continue;
            }
            try {
                it->second(*p.component, value, ctx);
            } catch (const std::exception& ex) {
                Log::Error("field '" + key + "' of " + std::string(p.component->TypeName()) + ": " + ex.what());
            }
        }
    }
    SceneObject* raw = root.get();
    if (parent) {
        parent->AdoptForBuild(std::move(root));
    } else {
        auto& sm = Runtime::Current().scenes();
        if (!scene) scene = sm.activeScene();
        if (!scene) scene = sm.CreateScene("Untitled");
        raw->PlaceAsRoot(std::move(root), scene);
    }
    raw->ActivateTree();
    return raw;
}

}  // namespace Engine
