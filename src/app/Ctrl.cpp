#include "app/Ctrl.h"

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace HostFramework {

void Ctrl::changeProc(std::shared_ptr<Proc> nextProc) {
    auto* host = AppFacade::gameManager();
    if (!host) throw Engine::NullReference("no manager GameManager to run the state switch");
    host->StartRoutine(doChangeProc(std::move(nextProc)));
}

Engine::Routine<> Ctrl::doChangeProc(std::shared_ptr<Proc> nextProc) {
    if (_curProc) _curProc->onEnd();
    _curProc.reset();
    // An error here (a script's loadSceneName) ends the routine: no state is current afterwards.
    if (auto scene = nextProc->loadSceneName(); scene && !scene->empty()) GameManager::LoadStateScene(*scene);
    _curProc = nextProc;
    co_await Engine::NextFrame();
    // Whatever state is current now; a second switch in between made its own state current.
    if (_curProc) {
        Engine::Log::Info("process state begins: " + _curProc->type().value_or("(unnamed)"));
        _curProc->onBegin();
    }
    co_await Engine::NextFrame();
}

void Ctrl::process() {
    if (auto p = _curProc) p->process();
}

void Ctrl::fixedUpdate() {
    if (auto p = _curProc) p->fixedUpdate();
}

}  // namespace HostFramework
