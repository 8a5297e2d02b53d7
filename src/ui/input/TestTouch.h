#pragma once
// Logs the touch count every frame while a finger is down; for trying input by hand.
#include "engine/core/Component.h"

namespace HostFramework {

class TestTouch : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.TestTouch")
public:
    void Update() override;
};

}  // namespace HostFramework
