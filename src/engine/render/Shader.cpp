#include "engine/render/Shader.h"

#include <map>
#include <mutex>

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(Shader, "Engine.Shader", Asset)

namespace {
struct ShaderTable {
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;
};
ShaderTable& Shaders() {
    static ShaderTable t;
    return t;
}
struct PropertyIds {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> ids;
};
PropertyIds& Ids() {
    static PropertyIds t;
    return t;
}
}  // namespace

Shader* Shader::Register(const std::string& name, Pass pass) {
    auto& slot = Shaders().byName[name];
    if (slot) slot->Destroy();
    slot = std::make_shared<Shader>(name, std::move(pass));
    return slot.get();
}

Shader* Shader::Find(std::string_view name) {
    auto& t = Shaders();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

Shader& Shader::Require(std::string_view name) {
    Shader* s = Find(name);
    if (!s) throw ArgumentError("no shader " + std::string(name));
    return *s;
}

int Shader::PropertyToID(std::string_view name) {
    auto& t = Ids();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    const int id = int(t.ids.size()) + 1;
    t.ids.emplace(std::string(name), id);
    return id;
}

}  // namespace Engine

namespace Engine {
namespace {
// The plain shader scene data can name; the stand-in draws nothing for it.
[[maybe_unused]] const bool builtin = [] {
    Shader::Register("Engine/Unlit", nullptr);
    return true;
}();
}  // namespace
}  // namespace Engine
