#pragma once
// Debug read-out of the frame rate, averaged over updateInterval seconds of game time, drawn on the
// immediate-mode overlay.
#include <cstdint>

#include "ui/debug/DebugReadOut.h"

namespace HostFramework {

class ShowFPS : public DebugReadOut<ShowFPS> {
    ENGINE_TYPE_NAME("HostFramework.ShowFPS")
public:
    int32_t fpsTarget = 0;  // not read

    float fps() const { return fps_; }

    void Start() override;
    void Update() override;

private:
    float updateInterval = 0.5f;
    float lastInterval = 0.f;
    float timeleft = 0.f;
    float accum = 0.f;
    float fps_ = 0.f;
    int32_t frames = 0;
};

}  // namespace HostFramework
