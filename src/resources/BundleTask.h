#pragma once
// The load of one bundle with the handles on its direct dependencies, and its reference count.
#include <memory>
#include <string>
#include <vector>

#include "lua/HostClass.h"
#include "resources/LoadTask.h"

namespace Engine {
class AssetBundle;
class AssetBundleCreateRequest;
}  // namespace Engine

namespace HostFramework {

class LoadTaskR;

class BundleTask : public LoadTask {
public:
    std::vector<std::shared_ptr<LoadTaskR>> dependencies;     // manifest order; empty when none
    std::shared_ptr<Engine::AssetBundleCreateRequest> request;  // running open of an async load
    int32_t referenceCount = 0;

    ~BundleTask() override;

    float progress() const override;
    void Update() override;
    // Closes the bundle and drops the dependencies. A load dropped in flight never finishes.
    void Destroy() override;

    Engine::AssetBundle* bundle() const;
    bool CheckIsDone();
    // Unloads the bundle together with every object loaded from it and drops the dependencies.
    void ReleaseBundleAssets();
    // Finishes a synchronous load with the bundle it opened.
    void SetBundle(std::shared_ptr<Engine::AssetBundle> b);
    // Completes a running open at once (a synchronous load of a bundle still in flight).
    void FinishNow();

private:
    std::shared_ptr<Engine::AssetBundle> m_Bundle;  // the owner of the open bundle
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::BundleTask);
