#pragma once
// Keeps its object across scene loads from its first frame on.
#include "engine/core/Component.h"

namespace HostFramework {

class UnDestroy : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.UnDestroy")
public:
    void Start() override;
};

}  // namespace HostFramework
