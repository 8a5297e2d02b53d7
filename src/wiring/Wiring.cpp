// The shell's wiring: the one place that knows every subsystem. It holds the start-up order of the
// managers and installs the calls the app layer makes into the subsystems above it.
#include "wiring/Wiring.h"

#include <memory>

#include "app/AppFacade.h"
#include "app/DatabaseManager.h"
#include "app/EventManager.h"
#include "app/GameManager.h"
#include "app/HostLuaShared.h"
#include "app/LuaManager.h"
#include "app/Main.h"
#include "app/ProcInit.h"
#include "app/ProcRestartHost.h"
#include "app/ThreadManager.h"
#include "engine/core/Log.h"
#include "lua/Lua.h"
#include "network/CommandManager.h"
#include "network/NetworkManager.h"
#include "network/ReportErrorManager.h"
#include "network/TcpManager.h"
#include "platform/AppleSignInManager.h"
#include "platform/AppsFlyerManager.h"
#include "platform/CloudServicesInit.h"
#include "platform/FacebookManager.h"
#include "platform/FirebaseManager.h"
#include "platform/PlatformUtils.h"
#include "platform/SdkHost.h"
#include "platform/SignInManager.h"
#include "platform/TrackConst.h"
#include "resources/LoadManager.h"
#include "resources/ResourceManager.h"
#include "ui/media/SoundManager.h"
#include "ui/text/LocalizationManager.h"
#include "update/ProcUpdateClient.h"
#include "update/VersionInfo.h"
#include "update/VersionManager.h"

namespace HostFramework {

void AddManagers(AppFacade& facade) {
    // Each creation step runs inside its AddManager call and sees only the managers added before it.
    facade.AddManager<VersionManager>(ManagerName::Version);
    facade.AddManager<LuaManager>(ManagerName::Lua);
    facade.AddManager<SoundManager>(ManagerName::Sound);
    facade.AddManager<ResourceManager>(ManagerName::Resource);
    facade.AddManager<ThreadManager>(ManagerName::Thread);
    facade.AddManager<GameManager>(ManagerName::Game);
    facade.AddManager<CommandManager>(ManagerName::Command);
    facade.AddManager<NetworkManager>(ManagerName::Network);
    facade.AddManager<ReportErrorManager>(ManagerName::ReportError);
    facade.AddManager<EventManager>(ManagerName::Event);
    facade.AddManager<TcpManager>(ManagerName::TCP);
    facade.AddManager<DatabaseManager>(ManagerName::Database);
    facade.AddManager<AppleSignInManager>(ManagerName::AppleSignIn);
}

namespace {

// Runs the whole start-up between a begin and an end event. The Firebase manager is fetched once
// and may be null, so each use is guarded and start-up goes on without it. The start time is reset
// before the first event is logged, and Init() follows only after the facade has started.
void StartMain() {
    SdkHost::Attach();
    auto* firebase = FirebaseManager::GetInstance();
    if (firebase) {
        firebase->ResetStartTime();
        firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixMainStartBegin);
    }
    AppFacade::Instance().StartUp();
    if (firebase) firebase->Init();
    CloudServicesInit::Init();
    GoogleSignInManager::Register();
    HuaWeiSignInManager::Register();
    PlatformUtils::GetInstance();
    AppsFlyerManager::Init();
    FacebookManager::init();
    FacebookSignInManager::Register();
    if (firebase) firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixMainStartEnd);
}

void StartUpFacade(AppFacade& facade) {
    auto* firebase = FirebaseManager::GetInstance();
    if (firebase) firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixAppFacadeStartupBegin);
    Engine::Log::Info("AppFacade.StartUp start");
    AddManagers(facade);

    if (auto* gm = AppFacade::gameManager()) gm->ChangeState(std::make_shared<ProcUpdateClient>(), false);
    Engine::Log::Info("AppFacade.StartUp end");
    if (firebase) firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixAppFacadeStartupEnd);
}

// A missing resource manager is an error here, not something to skip, since carrying on would
// leave the folder uninitialized without any sign of it.
void InitializeResources(const std::string& folder) {
    auto* resources = AppFacade::resourceManager();
    if (!resources) throw Engine::NullReference("Object reference not set to an instance of an object");
    resources->Initialize(folder);
}

// Fails like InitializeResources when the manager is missing, but puts the path in the message so
// that the error tells which scene was wanted.
void LoadStateScene(const std::string& path) {
    auto* resources = AppFacade::resourceManager();
    if (!resources) throw Engine::NullReference("no manager ResourceManager to load the scene " + path);
    resources->LoadScene(path, false);
}

// Starts again from the update state without rebuilding the facade: the registered managers stay
// as they are. The TCP connections are closed first, so none is carried over into the new run. A
// manager that is missing is skipped here, unlike in the two resource functions above.
void RestartBoot() {
    if (auto* tcp = AppFacade::tcpManager()) tcp->CloseAll();
    if (auto* firebase = FirebaseManager::GetInstance()) firebase->ResetStartTime();
    if (auto* gm = AppFacade::gameManager()) gm->ChangeState(std::make_shared<ProcUpdateClient>(), false);
}

// The lambda runs while static objects are initialized, and the constant exists only to make that
// happen. Since nothing refers to it by name, the object file has to be linked in explicitly if it
// sits in a static library; otherwise the linker may drop it and the hooks stay empty.
[[maybe_unused]] const bool wired = [] {
    Main::start.Install(StartMain);
    AppFacade::startUp.Install(StartUpFacade);
    ProcInit::initializeResources.Install(InitializeResources);
    GameManager::loadStateScene.Install(LoadStateScene);
    GameManager::addTextTables.Install(LocalizationManager::Initialize);
    ProcRestartHost::restartBoot.Install(RestartBoot);
    LuaManager::scriptFiles.Install([]() -> Lua::ScriptFiles& { return ScriptFileLookup::Instance(); });
    // The patch number is read at each call, so a later change to it is seen. Until the version
    // manager is registered the answer is 1.
    HostLuaShared::appVersion.Install([] { return AppFacade::versionManager() ? VersionInfo::localPatchVer : 1; });
    HostLuaShared::liuHai.Install(PlatformUtils::isLiuhai);
    HostLuaShared::versionName.Install(PlatformUtils::GetVersionName);
    HostLuaShared::versionCode.Install(PlatformUtils::GetVersionCode);
    HostLuaShared::adid.Install(PlatformUtils::GetAdid);
    HostLuaShared::appleSigninAvailable.Install(PlatformUtils::AppleSinginAvaliable);
    return true;
}();


}  // namespace
}  // namespace HostFramework
