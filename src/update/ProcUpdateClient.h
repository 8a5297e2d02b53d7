#pragma once
// The first boot state: prepares the resource facade, puts the loading cover up, shuts down any
// running scripts and game connections and asks the update server whether this client may go on.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "update/ProcWithInstance.h"

namespace Engine {
class SceneObject;
}

namespace HostFramework {

class ProcUpdateClient : public ProcWithInstance<ProcUpdateClient> {
public:
    static constexpr const char* kCoverBundle = "Res/Internal/Prefabs/UI/Login/LoadingLayer.prefab";
    static constexpr const char* kCoverAsset = "Assets/Zarvo/Res/Internal/Prefabs/UI/Login/LoadingLayer.prefab";
    static constexpr const char* kCoverName = "LoadingBg";

    std::optional<std::string> type() const override { return std::string("ProcUpdateClient"); }
    void onBegin() override;

    void UpdateClient();
    Engine::Routine<> DoUpdateClient();
    // Starts DoUpdateClient on the game manager unless a check is already running; true when started.
    bool StartDoUpdateClient();
    static bool CheckRunning();

private:
    static Engine::SceneObject* CreateCover();
};

}  // namespace HostFramework
