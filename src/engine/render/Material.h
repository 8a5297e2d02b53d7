#pragma once
// A shader with its inputs: typed properties keyed by property id, and the main texture's offset.
// Renderers share materials; a renderer's own instances are clones it owns.
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/render/GraphicsBuffer.h"
#include "engine/render/Shader.h"
#include "engine/util/Color.h"

namespace Engine {

class Texture;

class Material : public Asset {
    ENGINE_ASSET_KIND("Engine.Material")
public:
    explicit Material(Shader* shader, std::string name = "");
    // A material file (".mat"): {"shader": name}; an unknown shader leaves the material without one.
    Material(std::string name, nlohmann::json data);

    const nlohmann::json& data() const { return data_; }
    Shader* shader() const { return shader_.get(); }
    void setShader(Shader* shader) { shader_ = shader; }
    // A new material with the same shader, properties and offset.
    std::shared_ptr<Material> Clone(std::string name) const;

    void SetInt(int id, int v) { props_[id] = v; }
    void SetFloat(int id, float v) { props_[id] = v; }
    void SetColor(int id, const Color& v) { props_[id] = v; }
    void SetTexture(int id, Texture* v);
    void SetBuffer(int id, GraphicsBuffer* v) { props_[id] = Ref<GraphicsBuffer>(v); }
    // A missing property, or one of another type, reads as zero (or nothing).
    int GetInt(int id) const { return Get<int>(id, 0); }
    float GetFloat(int id) const { return Get<float>(id, 0.f); }
    Color GetColor(int id) const { return Get<Color>(id, Color{0, 0, 0, 0}); }
    Texture* GetTexture(int id) const { return Get<Ref<Texture>>(id, {}).get(); }
    GraphicsBuffer* GetBuffer(int id) const { return Get<Ref<GraphicsBuffer>>(id, {}).get(); }
    bool HasProperty(int id) const { return props_.count(id) != 0; }

    glm::vec2 mainTextureOffset{0.f};

private:
    using Value = std::variant<int, float, Color, Ref<Texture>, Ref<GraphicsBuffer>>;
    template <class T>
    T Get(int id, T fallback) const {
        auto it = props_.find(id);
        if (it == props_.end()) return fallback;
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : fallback;
    }

    Ref<Shader> shader_;
    nlohmann::json data_;
    std::map<int, Value> props_;
};

}  // namespace Engine
