#pragma once
// The load of one named asset out of a bundle: first the bundle (through the bundle manager), then
// the asset, across frames.
#include <memory>
#include <string>
#include <string_view>

#include "resources/LoadTask.h"

namespace Engine {
class AssetBundleRequest;
}

namespace HostFramework {

class AssetTask : public LoadTask {
public:
    std::string name;  // empty: the bundle's first asset
    std::shared_ptr<Engine::AssetBundleRequest> request;
    float lastUseTime = 0;

    static inline bool async = true;  // assets always load across frames in the poll step
    static constexpr float BUNDLE_PERCENT = 0.8f;

    float progress() const override;
    void Update() override;
    void Destroy() override;

    // Same source and bundle path, and either name empty or both equal without regard to case.
    bool PathEquals(std::string_view otherPath, std::string_view otherName, LoadSource otherSource) const;
    void SetDone(Engine::Ref<Engine::Object> asset);

private:
    void FinishLoad();
};

}  // namespace HostFramework
