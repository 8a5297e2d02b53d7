#include "resources/SceneTask.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace HostFramework {

namespace {
// Ends a started load that never activated, so it does not hold the engine's later loads.
void EndHeld(const std::shared_ptr<Engine::SceneLoadOperation>& op) {
    if (op && !op->isDone() && Engine::Runtime::Exists()) Engine::Runtime::Current().scenes().CancelAsync(op);
}
}  // namespace

float SceneTask::progress() const {
    if (m_IsDone) return 1.0f;
    return StagedProgress(BUNDLE_PERCENT, m_Started ? std::optional<float>(m_Started->progress()) : std::nullopt);
}

bool SceneTask::PathEquals(std::string_view otherPath, std::string_view otherName, LoadSource otherSource) const {
    return LoadTask::PathEquals(otherPath, otherSource) && NamesMatch(name, otherName);
}

void SceneTask::SetDone() {
    auto& scenes = Engine::Runtime::Current().scenes();
    const auto mode = isAdditive ? Engine::LoadSceneMode::Additive : Engine::LoadSceneMode::Single;
    if (async) {
        if (m_Started) return;
        auto op = scenes.LoadSceneAsync(name, mode);
        op->allowSceneActivation = false;
        request = op;
        m_Started = std::move(op);
        return;
    }
    // A held load this task started earlier is ended; the scene is loaded here instead.
    EndHeld(m_Started);
    request.reset();
    scenes.LoadScene(name, mode);
    OnFinish();
}

void SceneTask::Update() {
    if (m_IsDone) return;
    if (m_Started) {
        // A held load stops at 0.9: the scene is ready but not yet active.
        if (m_Started->progress() >= 0.9f || m_Started->isDone()) OnFinish();
        return;
    }
    if (FinishedBundle()) SetDone();
}

void SceneTask::SetAllowSceneActivation() {
    if (!request) return;
    request->allowSceneActivation = true;
    request.reset();
}

void SceneTask::Destroy() {
    EndHeld(request);
    request.reset();
    LoadTask::Destroy();
}

}  // namespace HostFramework
