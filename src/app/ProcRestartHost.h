#pragma once
// Tears the scripts down and starts the boot flow again (a soft restart), created by the scripts.
#include "app/Proc.h"
#include "app/Wired.h"
#include "engine/core/Routine.h"
#include "lua/HostClass.h"

namespace HostFramework {

class ProcRestartHost : public Proc {
public:
    std::optional<std::string> type() const override { return std::string("ProcRestartHost"); }
    void onBegin() override;
    Engine::Routine<> DoCleanupAndRestart();
    // After the script host is gone: closes the connections, restarts the analytics clock and
    // enters the first boot state again.
    static inline Wired<void()> restartBoot{"ProcRestartHost.restartBoot"};
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::ProcRestartHost);
