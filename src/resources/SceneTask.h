#pragma once
// The load of one scene out of a bundle: first the bundle, then the scene, loaded with its
// activation held until the caller releases it (asynchronous), or at once (synchronous).
#include <memory>
#include <string>
#include <string_view>

#include "resources/LoadTask.h"

namespace Engine {
class SceneLoadOperation;
}

namespace HostFramework {

class LoadTaskR;

class SceneTask : public LoadTask {
public:
    bool async = true;
    std::string name;
    std::shared_ptr<LoadTaskR> bundleTask;
    std::shared_ptr<Engine::SceneLoadOperation> request;  // the held load, until activation is released
    bool isAdditive = false;
    std::string m_Error;
    bool m_IsDone = false;

    static constexpr float BUNDLE_PERCENT = 0.2f;

    float progress() const override;
    const std::string& error() const override { return m_Error; }
    bool isDone() const override { return m_IsDone; }
    void Update() override;
    void SetAllowSceneActivation() override;
    void OnFinish() override { m_IsDone = true; }
    void Destroy() override;

    // Asynchronous: starts the held load (once); synchronous: loads the scene at once and finishes.
    void SetDone();
    bool PathEquals(std::string_view otherPath, std::string_view otherName, LoadSource otherSource) const;

private:
    // The started load, kept after activation is released: a task's scene load starts once.
    std::shared_ptr<Engine::SceneLoadOperation> m_Started;
};

}  // namespace HostFramework
