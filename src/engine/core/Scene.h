#pragma once
// Scenes and the scene manager: built-in scenes (built in code or from JSON), scenes from other
// sources (bundles register a source), loaded single or additive, synchronously or asynchronously
// with progress and held activation.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Waitable.h"

namespace Engine {

class SceneObject;

class Scene {
public:
    explicit Scene(std::string name, std::string path = {});
    ~Scene();
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* FindRoot(std::string_view name) const;

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Runtime;
    std::string name_, path_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    bool loaded_ = true;
};

enum class LoadSceneMode { Single, Additive };

// An asynchronous scene load: progress runs to 0.9 and stops there while activation is held.
class SceneLoadOperation : public Waitable {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool IsDone() const override { return done_; }
    bool allowSceneActivation = true;
    std::string sceneName;
    Scene* scene() const { return scene_; }

private:
    friend class SceneManager;
    float progress_ = 0.f;
    bool done_ = false;
    bool failed_ = false;
    int framesLeft_ = 1;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    Scene* scene_ = nullptr;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    // A source answers a scene name or path with the scene's JSON, when it has it.
    using Source = std::function<std::optional<nlohmann::json>(const std::string& nameOrPath)>;

    void RegisterBuiltIn(const std::string& name, Builder builder);
    void RegisterBuiltIn(const std::string& name, nlohmann::json description);
    int AddSource(Source source);
    void RemoveSource(int id);
    bool CanLoad(const std::string& nameOrPath) const;

    // Synchronous load; the scene's objects are created (and awoken) inside the call.
    Scene* LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    // Asynchronous load; advanced by the runtime once a frame.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& nameOrPath,
                                                       LoadSceneMode mode = LoadSceneMode::Single);
    void UnloadScene(Scene* scene);
    // Ends an asynchronous load that has not activated yet (it finishes with no scene), so a load
    // held for ever does not hold the loads queued behind it.
    void CancelAsync(const std::shared_ptr<SceneLoadOperation>& op);

    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene* s) { active_ = s; }
    Scene* persistentScene() const { return persistent_.get(); }
    std::vector<Scene*> loadedScenes() const;  // in load order, the persistent scene last
    Scene* CreateScene(const std::string& name);

    // Runtime internals.
    void AdvanceAsync();
    void DestroyAll();
    SceneManager();
    ~SceneManager();

private:
    struct BuiltIn {
        std::string name;
        Builder builder;
    };
    Scene* Build(const std::string& nameOrPath, LoadSceneMode mode);
    std::optional<Builder> Resolve(const std::string& nameOrPath) const;

    std::vector<BuiltIn> builtIns_;
    std::vector<std::pair<int, Source>> sources_;
    int nextSource_ = 1;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<SceneLoadOperation>> pending_;
};

}  // namespace Engine
