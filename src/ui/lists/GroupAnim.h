#pragma once
// Plays an entrance animation on every child of `root`, each child a little later than the one
// before it (the frame time, at most 0.03 s, per child).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "ui/lists/EnterAnim.h"

namespace HostFramework {

class GroupAnim : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.GroupAnim")
public:
    static constexpr float kMaxStagger = 0.03f;

    Engine::Ref<Engine::SceneObject> root;
    Engine::Ref<EnterAnim> anim;
    bool initPlay = true;

    // Takes the object's entrance animation (a fade when it has none) at once, so a run before the
    // first frame has one.
    void Awake() override;
    void Start() override;
    void RunAnim();
    // Kills every running sequence without completing it.
    void StopAllAnimation();
    const std::vector<std::shared_ptr<Engine::Tween>>& tweeners() const { return m_tweeners; }

private:
    void TakeAnim();
    std::vector<std::shared_ptr<Engine::Tween>> m_tweeners;
};

}  // namespace HostFramework
