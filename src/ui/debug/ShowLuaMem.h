#pragma once
// Debug read-out of the script heap in kilobytes, read every updateInterval seconds of game time,
// drawn on the immediate-mode overlay.
#include "ui/debug/DebugReadOut.h"

namespace HostFramework {

class ShowLuaMem : public DebugReadOut<ShowLuaMem> {
    ENGINE_TYPE_NAME("HostFramework.ShowLuaMem")
public:
    float memory() const { return memory_; }

    void Start() override;
    void Update() override;

private:
    float updateInterval = 0.5f;
    float memory_ = 0.f;
    float cur = 0.f;  // so the first frame already reads the count
};

}  // namespace HostFramework
