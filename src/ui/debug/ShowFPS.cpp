#include "ui/debug/ShowFPS.h"

#include "engine/core/Runtime.h"
#include "engine/core/Types.h"

namespace HostFramework {

void ShowFPS::Start() {
    ShowLabel("Fps: ", {150, 0, 200, 60}, &fps_);
    timeleft = updateInterval;
    frames = 0;
}

void ShowFPS::Update() {
    const auto& clock = Engine::Runtime::Current().clock();
    const float dt = float(clock.deltaTime);
    // A frame of no length (a paused time scale) has no rate; counting it would make the average NaN.
    if (!(dt > 0.f)) return;
    timeleft -= dt;
    accum += float(clock.timeScale) / dt;
    ++frames;
    if (timeleft <= 0.f) {
        fps_ = accum / float(frames);
        accum = 0.f;
        frames = 0;
        timeleft = updateInterval;
    }
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ShowFPS>("HostFramework.ShowFPS").Field("fpsTarget", &ShowFPS::fpsTarget);
    return true;
}();
}  // namespace

}  // namespace HostFramework
