#include "ui/camera/UIFollow3DGo.h"

#include <limits>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/RectTransformUtility.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace HostFramework {

void UIFollow3DGo::CalculatePosition::Execute(int index, const Engine::TransformAccess& transform) {
    const glm::vec4 clip = VPMatrix * glm::vec4(transform.position + targetTfOffset, 1.f);
    (*result)[size_t(index)] = {halfScreenWidth + halfScreenWidth * clip.x / clip.w,
                                halfScreenHeight + halfScreenHeight * clip.y / clip.w};
}

void UIFollow3DGo::Awake() {
    calculatePositionResult = std::make_unique<std::vector<glm::vec2>>(1, glm::vec2(0.f));
    EnsureAccessArray();
    rtf = Engine::Ref<Engine::UI::RectTransform>(Engine::UI::RectOf(gameObject()));  // it needs one: made when missing
}

void UIFollow3DGo::EnsureAccessArray() {
    if (!targetAccessArray) targetAccessArray = std::make_unique<Engine::TransformAccessArray>(1);
}

void UIFollow3DGo::setTargetTf(Engine::SceneObject* target) {
    _targetTf = Engine::Ref<Engine::SceneObject>(target);
    EnsureAccessArray();
    targetAccessArray->SetTransforms(target);
}

// Positions that never compare equal: the next frame places the element again.
void UIFollow3DGo::Forget() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    lastPosition = lastCameraPosition = glm::vec3(nan);
}

void UIFollow3DGo::LateUpdate() {
    Engine::Camera* cam = worldCamera.get();
    Engine::SceneObject* target = _targetTf.get();
    if (!cam || !target || !calculatePositionResult) return;
    const glm::vec3 targetPosition = target->position();
    const glm::vec3 cameraPosition = cam->gameObject()->position();
    // Turning the camera alone does not move the element.
    if (targetPosition == lastPosition && cameraPosition == lastCameraPosition) return;

    // One view matrix for the depth test and the projection step; depth is -z in view space.
    const glm::mat4 view = cam->worldToCameraMatrix();
    if (-(view * glm::vec4(targetPosition, 1.f)).z < 0.f) {
        if (auto* c = content.get()) c->SetActive(false);
        // Forgotten, so the element shows again when the target comes back to where it was placed.
        Forget();
        return;
    }
    if (auto* c = content.get()) c->SetActive(true);

    const auto& app = Engine::GetApp();
    CalculatePosition job;
    job.halfScreenWidth = float(app.screenWidth / 2);
    job.halfScreenHeight = float(app.screenHeight / 2);
    job.VPMatrix = cam->projectionMatrix() * view;
    job.targetTfOffset = targetTfOffset;
    job.result = calculatePositionResult.get();
    Engine::RunTransformJob(job, *targetAccessArray);

    Engine::UI::RectTransform* root = rootCanvasRtf.get();
    if (!root) throw Engine::NullReference("UIFollow3DGo: no rootCanvasRtf on " + gameObject()->name());
    glm::vec2 local{0.f};
    if (!Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(*root, (*calculatePositionResult)[0],
                                                                                uiCamera.get(), local))
        return;
    if (auto* own = rtf.get()) own->anchoredPosition = local + offset;
    lastPosition = targetPosition;
    lastCameraPosition = cameraPosition;
}

void UIFollow3DGo::OnDestroy() {
    calculatePositionResult.reset();
    targetAccessArray.reset();
}

namespace {
const bool registered = [] {
    Engine::Types::Register<UIFollow3DGo>("HostFramework.UIFollow3DGo");
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<UIFollow3DGo>("HostFramework.UIFollow3DGo")
        .Base<Engine::Component>()
        .Property("rootCanvasRtf", &UIFollow3DGo::rootCanvasRtf)
        .Property("content", &UIFollow3DGo::content)
        .Property("uiCamera", &UIFollow3DGo::uiCamera)
        .Property("worldCamera", &UIFollow3DGo::worldCamera)
        .Property("offset", &UIFollow3DGo::offset)
        .Property("targetTfOffset", &UIFollow3DGo::targetTfOffset)
        .Property("targetTf", [](UIFollow3DGo& f) { return f.targetTf(); },
                  [](UIFollow3DGo& f, Engine::SceneObject* t) { f.setTargetTf(t); });
});
}  // namespace

}  // namespace HostFramework
