#pragma once
// An entrance animation for one item of a screen or a list: RunAnim starts it after a delay and
// returns its sequence, which the caller may kill.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace Engine {
class SceneObject;
}

namespace HostFramework {

class EnterAnim : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.EnterAnim")
public:
    virtual std::shared_ptr<Engine::Tween> RunAnim(Engine::SceneObject* animObj, float _delay) = 0;
};

}  // namespace HostFramework
