#pragma once
// A load of a bundle, an asset or a scene. The owning manager's frame step polls it until done.
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/core/Object.h"
#include "lua/HostClass.h"
#include "resources/LoadSource.h"

namespace HostFramework {

class LoadTaskR;

class LoadTask {
public:
    virtual ~LoadTask() = default;

    Engine::Ref<Engine::Object> resource;             // the bundle, the asset, or nothing
    const Engine::AssetType* resourceType = nullptr;  // asked-for asset kind (asset loads only)
    std::string path;                                 // bundle path
    LoadSource source = LoadSource::Auto;             // the source the load was requested under

    virtual float progress() const = 0;
    virtual const std::string& error() const = 0;
    virtual bool isDone() const = 0;
    // The poll step, run by the owning manager's frame step.
    virtual void Update() {}
    virtual void OnFinish() {}
    virtual void SetAllowSceneActivation() {}
    virtual void Destroy() { resource.reset(); }

    // Same source, and the same path by the resolver's path comparison.
    bool PathEquals(std::string_view otherPath, LoadSource otherSource) const;

protected:
    // Asset and scene names: an empty name on either side matches any; otherwise equal without
    // regard to case.
    static bool NamesMatch(std::string_view a, std::string_view b);
    // Progress of a load that waits for its bundle (bundleShare of the whole), then runs a stage of
    // its own (ownStage, once started).
    static float StagedProgress(float bundleShare, const LoadTaskR* bundleTask, std::optional<float> ownStage);
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::LoadTask);
