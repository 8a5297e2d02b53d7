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

class SceneTask : public LoadTask {
public:
    bool async = true;
    std::string name;
    std::shared_ptr<Engine::SceneLoadOperation> request;  // the held load, until activation is released
    bool isAdditive = false;

    static constexpr float BUNDLE_PERCENT = 0.2f;

    float progress() const override;
    void Update() override;
    void SetAllowSceneActivation() override;
    void Destroy() override;

    // Asynchronous: starts the held load (once); synchronous: loads the scene at once and finishes.
    void SetDone();
    bool PathEquals(std::string_view otherPath, std::string_view otherName, LoadSource otherSource) const;

private:
    // The started load, kept after activation is released: a task's scene load starts once.
    std::shared_ptr<Engine::SceneLoadOperation> m_Started;
};

}  // namespace HostFramework
