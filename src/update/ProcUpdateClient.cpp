#include "app/ManagerName.h"
#include "update/ProcUpdateClient.h"

#include "app/LuaManager.h"
#include "network/TcpManager.h"

#include <memory>
#include <vector>

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/RectTransform.h"
#include "platform/FirebaseManager.h"
#include "platform/TrackConst.h"
#include "resources/ResourceManager.h"
#include "update/ProcUpdate.h"
#include "update/VersionManager.h"

namespace HostFramework {

namespace {

// One check at a time in the whole process, whichever state object or button asked for it.
Engine::RoutineHandle g_check;

void Track(const std::string& stage) {
    if (auto* firebase = FirebaseManager::GetInstance()) firebase->LogHotfixEventWithCoroutine(stage);
}

}  // namespace

void ProcUpdateClient::onBegin() {
    ProcWithInstance::onBegin();
    UpdateClient();
}

void ProcUpdateClient::UpdateClient() {
    Track(TrackConst::CustomValueHotfixResourceManagerInitStart);
    if (auto* rm = AppFacade::resourceManager()) rm->Initialize("data");
    else Engine::Log::Error("ProcUpdateClient: no ResourceManager to initialise");
    Track(TrackConst::CustomValueHotfixResourceManagerInitEnd);
    // Without a cover the player sees no progress, but the update itself can still run.
    try {
        CreateCover();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("ProcUpdateClient: the loading cover failed: ") + e.what() +
                           "; the check runs without it");
    }
    Track(TrackConst::CustomValueHotfixCoverInitEnd);
    StartDoUpdateClient();
}

Engine::SceneObject* ProcUpdateClient::CreateCover() {
    auto* rm = AppFacade::resourceManager();
    // Without a resource manager tmpl stays null, so that case ends in the same error branch as a
    // missing template.
    Engine::Ref<Engine::Template> tmpl;
    if (rm) tmpl = rm->LoadAsset(kCoverBundle, kCoverAsset).As<Engine::Template>();
    Engine::SceneObject* init = Engine::Runtime::Current().FindObject("init");
    Engine::SceneObject* canvas = init ? init->Find("ScreenCanvas2D") : nullptr;
    if (!tmpl || !canvas) {
        Engine::Log::Error(std::string("ProcUpdateClient: no loading cover (") +
                           (!tmpl ? std::string("template ") + kCoverAsset + " not found" : "no init/ScreenCanvas2D") +
                           "); the check runs without it");
        return nullptr;
    }
    // A soft restart comes back here: the covers of earlier boots go, so that exactly one boot
    // screen answers the update messages and its boxes.
    std::vector<Engine::SceneObject*> old;
    // The old covers are gathered first and destroyed in a second loop, because destroying a child
    // while walking canvas->children() could change the list being walked.
    for (auto& child : canvas->children())
        if (child->name() == kCoverName && !child->IsDestroyed()) old.push_back(child.get());
    for (auto* o : old) Engine::DestroyImmediate(o);

    Engine::SceneObject* cover = Engine::Types::Instantiate(tmpl->tree(), canvas);
    cover->setName(kCoverName);
    Engine::UI::RectOf(cover)->StretchToParent();
    return cover;
}

bool ProcUpdateClient::CheckRunning() { return !g_check.IsDone(); }

bool ProcUpdateClient::StartDoUpdateClient() {
    // Past this test the old handle is finished, so overwriting g_check below loses no running
    // check.
    if (CheckRunning()) {
        Engine::Log::Warning("ProcUpdateClient: a client check is already running");
        return false;
    }
    auto* gm = AppFacade::gameManager();
    if (!gm) {
        Engine::Log::Error("ProcUpdateClient: no GameManager to run the client check");
        return false;
    }
    g_check = gm->StartRoutine(DoUpdateClient());
    return true;
}

Engine::Routine<> ProcUpdateClient::DoUpdateClient() {
    co_await Engine::NextFrame();
    auto& facade = AppFacade::Instance();
    // Scripts and connections go down before the version request, so neither is active while the
    // check waits for its reply.
    if (auto* lua = facade.GetManager<LuaManager>(ManagerName::Lua)) lua->Close();
    if (auto* tcp = AppFacade::tcpManager()) tcp->CloseAll();

    auto* vm = AppFacade::versionManager();
    if (!vm) {
        Engine::Log::Error("ProcUpdateClient: no VersionManager for the client check");
        co_return;
    }
    // The result has three cases: false goes on to ProcUpdate, while true and an empty value both
    // end the routine here and leave this state current.
    std::optional<bool> needNewClient = co_await vm->NeedUpdateClient();
    // Nothing (the request failed) or true (too old): the boot screen's box offers the way on.
    if (!needNewClient || *needNewClient) co_return;
    if (auto* gm = AppFacade::gameManager()) gm->ChangeState(std::make_shared<ProcUpdate>(), false);
}

}  // namespace HostFramework
