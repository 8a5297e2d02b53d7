#include "update/ProcUpdate.h"

#include <memory>

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "app/ProcInit.h"
#include "engine/core/Log.h"
#include "update/VersionManager.h"

namespace HostFramework {

namespace {
// One patch update at a time in the whole process.
Engine::RoutineHandle g_update;
}  // namespace

void ProcUpdate::onBegin() {
    ProcWithInstance::onBegin();
    StartUpdate();
}

bool ProcUpdate::UpdateRunning() { return !g_update.IsDone(); }

void ProcUpdate::StartUpdate() {
    if (UpdateRunning()) {
        Engine::Log::Warning("ProcUpdate: the patch update is already running");
        return;
    }
    auto* gm = AppFacade::gameManager();
    if (!gm) {
        Engine::Log::Error("ProcUpdate: no GameManager to run the patch update");
        return;
    }
    g_update = gm->StartRoutine(DoStartUpdate());
}

Engine::Routine<> ProcUpdate::DoStartUpdate() {
    auto* vm = AppFacade::versionManager();
    if (!vm) {
        Engine::Log::Error("ProcUpdate: no VersionManager for the patch update");
        co_return;
    }
    const bool ok = co_await vm->StartUpdateVersion();
    // A failure leaves this state in place; the boot screen's box lets the player try again.
    if (!ok) co_return;
    // Unpack progress raised on the extraction thread waits in the bus's queue until its next frame
    // step; one frame lets it arrive first, so Finish stays the last word on the boot screen.
    co_await Engine::NextFrame();
    VersionManager::SendMessage(VersionManager::Message::Finish);
    if (auto* gm = AppFacade::gameManager()) gm->ChangeState(std::make_shared<ProcInit>(), false);
}

}  // namespace HostFramework
