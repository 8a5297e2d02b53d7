#pragma once
// Keeps a user-interface element over a world object: after each frame's updates, when the target or
// the world camera moved, projects the target to the screen and places the element there (plus
// `offset`); hides `content` while the target is behind the camera.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TransformJob.h"
#include "engine/scene/Camera.h"
#include "engine/ui/RectTransform.h"

namespace HostFramework {

class UIFollow3DGo : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.UIFollow3DGo")
public:
    // The projection step, run over the target's transform.
    struct CalculatePosition {
        float halfScreenWidth = 0, halfScreenHeight = 0;
        glm::mat4 VPMatrix{1.f};
        glm::vec3 targetTfOffset{0.f};
        std::vector<glm::vec2>* result = nullptr;
        void Execute(int index, const Engine::TransformAccess& transform);
    };

    Engine::Ref<Engine::UI::RectTransform> rootCanvasRtf;
    Engine::Ref<Engine::SceneObject> content;
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<Engine::Camera> worldCamera;
    glm::vec2 offset{0.f};
    glm::vec3 targetTfOffset{0.f};

    Engine::SceneObject* targetTf() const { return _targetTf.get(); }
    void setTargetTf(Engine::SceneObject* target);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void EnsureAccessArray();
    void Forget();

    std::unique_ptr<std::vector<glm::vec2>> calculatePositionResult;
    std::unique_ptr<Engine::TransformAccessArray> targetAccessArray;
    Engine::Ref<Engine::SceneObject> _targetTf;
    Engine::Ref<Engine::UI::RectTransform> rtf;
    glm::vec3 lastPosition{0.f};
    glm::vec3 lastCameraPosition{0.f};
};

}  // namespace HostFramework
