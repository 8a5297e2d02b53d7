#pragma once
// The second boot state: runs the patch update and, when it succeeds, hands over to ProcInit.
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "update/ProcWithInstance.h"

namespace HostFramework {

class ProcUpdate : public ProcWithInstance<ProcUpdate> {
public:
    std::optional<std::string> type() const override { return std::string("ProcUpdate"); }
    void onBegin() override;

    // Starts DoStartUpdate on the game manager unless a patch update is already running.
    void StartUpdate();
    Engine::Routine<> DoStartUpdate();
    static bool UpdateRunning();
};

}  // namespace HostFramework
