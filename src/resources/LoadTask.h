#pragma once
// A load of a bundle, an asset or a scene. The owning manager's frame step polls it until done.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/core/Object.h"
#include "lua/HostClass.h"
#include "resources/LoadSource.h"

namespace Engine {
class AssetBundle;
}

namespace HostFramework {

class LoadTaskR;

class LoadTask {
public:
    virtual ~LoadTask() = default;

    Engine::Ref<Engine::Object> resource;             // the bundle, the asset, or nothing
    const Engine::AssetType* resourceType = nullptr;  // asked-for asset kind (asset loads only)
    std::string path;                                 // bundle path
    LoadSource source = LoadSource::Auto;             // the source the load was requested under
    std::shared_ptr<LoadTaskR> bundleTask;            // the bundle load it comes from (asset and scene loads)
    std::string m_Error;
    bool m_IsDone = false;

    virtual float progress() const = 0;
    const std::string& error() const { return m_Error; }
    bool isDone() const { return m_IsDone; }
    // The poll step, run by the owning manager's frame step.
    virtual void Update() {}
    virtual void OnFinish() { m_IsDone = true; }
    virtual void SetAllowSceneActivation() {}
    // Gives back the bundle reference the load took and forgets what it loaded. A task destroyed
    // before it finished is finished with an error, so that it still leaves its loader's list.
    virtual void Destroy();

    // Same source, and the same path by the resolver's path comparison.
    bool PathEquals(std::string_view otherPath, LoadSource otherSource) const;

protected:
    // Asset and scene names: an empty name on either side matches any; otherwise equal without
    // regard to case.
    static bool NamesMatch(std::string_view a, std::string_view b);
    // Progress of a load that waits for its bundle (bundleShare of the whole), then runs a stage of
    // its own (ownStage, once started).
    float StagedProgress(float bundleShare, std::optional<float> ownStage) const;
    // The bundle of `bundleTask` once that load is done. Nothing while it is loading; nothing too
    // when it failed or opened no bundle, and this load is then finished with the error.
    Engine::AssetBundle* FinishedBundle();
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::LoadTask);
