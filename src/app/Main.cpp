#include "app/Main.h"

#include "app/AppFacade.h"
#include "engine/App.h"
#include "platform/AppsFlyerManager.h"
#include "platform/CloudServicesInit.h"
#include "platform/FacebookManager.h"
#include "platform/FirebaseManager.h"
#include "platform/PlatformUtils.h"
#include "platform/SdkHost.h"
#include "platform/SignInManager.h"
#include "platform/TrackConst.h"

namespace HostFramework {

void Main::Awake() { Engine::Render::SetDebugOverlayEnabled(false); }

void Main::Start() {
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

}  // namespace HostFramework
