#include "app/GameManager.h"

#include "app/AppFacade.h"
#include "app/Loom.h"
#include "resources/ResourceManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

namespace HostFramework {

void GameManager::Awake() {
    gameObject()->DontDestroyOnLoad();
    auto& app = Engine::GetApp();
    app.multiTouchEnabled = false;
    Loom::Initialize(gameObject());
    app.targetFrameRate = 60;
    // The text-table manager joins this object here once it exists.
    app.sleepTimeout = Engine::SleepNever;
    Engine::Log::SetEnabled(true);
    Engine::Log::SetFilter(Engine::LogLevel::Error);
    mCtrl = std::make_unique<Ctrl>();
}

void GameManager::ChangeState(std::shared_ptr<Proc> nextState, bool force) {
    if (!nextState) throw Engine::ArgumentError("nextState");
    if (!force) {
        if (Proc* cur = CurrentState(); cur && cur->type() == nextState->type()) return;
    }
    mCtrl->changeProc(std::move(nextState));
}

std::optional<std::string> GameManager::CurrentStateName() const {
    Proc* cur = CurrentState();
    if (!cur) throw Engine::NullReference("Object reference not set to an instance of an object");
    return cur->type();
}

void GameManager::Update() {
    if (mCtrl) mCtrl->process();
}

void GameManager::FixedUpdate() {
    if (mCtrl) mCtrl->fixedUpdate();
}

void GameManager::OnApplicationPause(bool /*paused*/) {
    if (!initialize) return;
    // Game.OnEnterBackground / Game.OnEnterForeground go through the script host.
}

void GameManager::OnDestroy() {
    if (initialize) {
        // Game.OnDestroy goes through the script host, which is then closed.
    }
    initialize = false;
}

void GameManager::LoadStateScene(const std::string& path) {
    auto* resources = AppFacade::resourceManager();
    if (!resources) throw Engine::NullReference("no manager ResourceManager to load the scene " + path);
    resources->LoadScene(path, false);
}

}  // namespace HostFramework
