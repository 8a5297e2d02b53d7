#pragma once
// The state that starts the scripts: resource facade, script host, the module "Game".
#include "app/Proc.h"
#include "app/Wired.h"

namespace HostFramework {

class ProcInit : public Proc {
public:
    std::optional<std::string> type() const override { return std::string("ProcInit"); }
    void onBegin() override;
    void onEnd() override;
    // Initialises the resource facade over a folder of the persistent data.
    static inline Wired<void(const std::string&)> initializeResources{"ProcInit.initializeResources"};
};

}  // namespace HostFramework
