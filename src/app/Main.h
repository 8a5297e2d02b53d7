#pragma once
// The entry component of the start scene.
#include "engine/Component.h"

namespace HostFramework {

class Main : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.Main")
public:
    void Awake() override;
    void Start() override;
};

}  // namespace HostFramework
