#pragma once
// The state that starts the scripts: resource facade, script host, the module "Game".
#include "app/Proc.h"

namespace HostFramework {

class ProcInit : public Proc {
public:
    std::optional<std::string> type() const override { return std::string("ProcInit"); }
    void onBegin() override;
    void onEnd() override;
};

}  // namespace HostFramework
