#include "engine/core/Scene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace Engine {

namespace {
// "Assets/Scenes/Battle.scene" -> "Battle"
std::string SceneNameOf(const std::string& nameOrPath) {
    size_t slash = nameOrPath.find_last_of('/');
    std::string n = slash == std::string::npos ? nameOrPath : nameOrPath.substr(slash + 1);
    size_t dot = n.find_last_of('.');
    if (dot != std::string::npos && dot > 0) n = n.substr(0, dot);
    return n;
}

void BuildFromJson(Scene& scene, const nlohmann::json& d) {
    if (auto it = d.find("objects"); it != d.end() && it->is_array())
        for (auto& o : *it) Types::Instantiate(o, nullptr, &scene);
}
}  // namespace

Scene::Scene(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
Scene::~Scene() = default;

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name && !r->IsDestroyed()) return r.get();
    return nullptr;
}

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}
SceneManager::~SceneManager() = default;

void SceneManager::RegisterBuiltIn(const std::string& name, Builder builder) {
    std::erase_if(builtIns_, [&](auto& b) { return b.name == name; });
    builtIns_.push_back({name, std::move(builder)});
}

void SceneManager::RegisterBuiltIn(const std::string& name, nlohmann::json description) {
    RegisterBuiltIn(name, [d = std::move(description)](Scene& s) { BuildFromJson(s, d); });
}

int SceneManager::AddSource(Source source) {
    sources_.emplace_back(nextSource_, std::move(source));
    return nextSource_++;
}

void SceneManager::RemoveSource(int id) {
    std::erase_if(sources_, [id](auto& s) { return s.first == id; });
}

std::optional<SceneManager::Builder> SceneManager::Resolve(const std::string& nameOrPath) const {
    const std::string shortName = SceneNameOf(nameOrPath);
    for (auto& b : builtIns_)
        if (b.name == nameOrPath || b.name == shortName) return b.builder;
    for (auto& [id, src] : sources_) {
        if (auto d = src(nameOrPath)) return Builder([d = std::move(*d)](Scene& s) { BuildFromJson(s, d); });
    }
    return std::nullopt;
}

bool SceneManager::CanLoad(const std::string& nameOrPath) const { return Resolve(nameOrPath).has_value(); }

Scene* SceneManager::CreateScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name, name));
    if (!active_) active_ = scenes_.back().get();
    return scenes_.back().get();
}

void SceneManager::UnloadScene(Scene* scene) {
    if (!scene || scene == persistent_.get()) return;
    auto roots = scene->roots_;
    for (auto& r : roots) DestroyImmediate(r.get());
    scene->loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& p) { return p.get() == scene; });
    if (it != scenes_.end()) {
        // Keep the scene object alive until the end of the frame; hooks may still look at it.
        scenes_.erase(it);
    }
    if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

Scene* SceneManager::Build(const std::string& nameOrPath, LoadSceneMode mode) {
    auto builder = Resolve(nameOrPath);
    if (!builder) {
        Log::Error("Scene '" + nameOrPath + "' couldn't be loaded because it has not been added to the build settings or the bundle has not been loaded.");
        return nullptr;
    }
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : scenes_) old.push_back(s.get());
        for (Scene* s : old) UnloadScene(s);
    }
    scenes_.push_back(std::make_unique<Scene>(SceneNameOf(nameOrPath), nameOrPath));
    Scene* scene = scenes_.back().get();
    if (mode == LoadSceneMode::Single || !active_) active_ = scene;
    (*builder)(*scene);
    return scene;
}

Scene* SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) { return Build(nameOrPath, mode); }

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath, LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = nameOrPath;
    op->mode_ = mode;
    if (!CanLoad(nameOrPath)) {
        Log::Error("Scene '" + nameOrPath + "' couldn't be loaded because it has not been added to the build settings or the bundle has not been loaded.");
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    pending_.push_back(op);
    return op;
}

void SceneManager::CancelAsync(const std::shared_ptr<SceneLoadOperation>& op) {
    if (!op || op->done_) return;
    std::erase(pending_, op);
    op->failed_ = true;
    op->done_ = true;
}

void SceneManager::AdvanceAsync() {
    // Loads complete in request order; a held activation holds the ones behind it too.
    while (!pending_.empty()) {
        auto op = pending_.front();
        if (op->progress_ < 0.9f) {
            op->progress_ = 0.9f;
            return;
        }
        if (!op->allowSceneActivation) return;
        pending_.erase(pending_.begin());
        op->scene_ = Build(op->sceneName, op->mode_);
        op->failed_ = op->scene_ == nullptr;
        op->progress_ = 1.f;
        op->done_ = true;
    }
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    out.push_back(persistent_.get());
    return out;
}

void SceneManager::DestroyAll() {
    std::vector<Scene*> all;
    for (auto& s : scenes_) all.push_back(s.get());
    for (Scene* s : all) UnloadScene(s);
    auto roots = persistent_->roots_;
    for (auto& r : roots) DestroyImmediate(r.get());
    pending_.clear();
    active_ = nullptr;
}

}  // namespace Engine
