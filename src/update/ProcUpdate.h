#pragma once
// The second boot state: runs the patch update and, when it succeeds, hands over to ProcInit.
#include <optional>
#include <string>

#include "app/Proc.h"
#include "engine/core/Routine.h"

namespace HostFramework {

class ProcUpdate : public Proc {
public:
    // The state that is current, from its onBegin to its onEnd.
    static inline ProcUpdate* Instance = nullptr;

    ~ProcUpdate() override;
    std::optional<std::string> type() const override { return std::string("ProcUpdate"); }
    void onBegin() override;
    void onEnd() override;

    // Starts DoStartUpdate on the game manager unless a patch update is already running.
    void StartUpdate();
    Engine::Routine<> DoStartUpdate();
    static bool UpdateRunning();
};

}  // namespace HostFramework
