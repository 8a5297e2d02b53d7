#pragma once
// The entry component of the start scene.
#include "app/Wired.h"
#include "engine/core/Component.h"

namespace HostFramework {

class Main : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.Main")
public:
    void Awake() override;
    void Start() override;
    // Starts the outside services around AppFacade.StartUp.
    static inline Wired<void()> start{"Main.Start"};
};

}  // namespace HostFramework
