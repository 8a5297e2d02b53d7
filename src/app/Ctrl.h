#pragma once
// Holder of the current process state and its two-frame switch.
#include <memory>

#include "app/Proc.h"
#include "engine/core/Routine.h"

namespace HostFramework {

class Ctrl {
public:
    Proc* CurrProc() const { return _curProc.get(); }
    std::shared_ptr<Proc> CurrProcShared() const { return _curProc; }
    // Starts the switch routine on the manager "GameManager"; its first step runs at once.
    void changeProc(std::shared_ptr<Proc> nextProc);
    void process();
    void fixedUpdate();

private:
    Engine::Routine<> doChangeProc(std::shared_ptr<Proc> nextProc);
    std::shared_ptr<Proc> _curProc;
};

}  // namespace HostFramework
