// GetInstance and instance of the component singletons the scripts use. The classes' own members
// are registered with the classes; these blocks only add the two statics to their tables.
#include "lua/Class.h"
#include "platform/AppsFlyerManager.h"
#include "platform/FacebookManager.h"
#include "platform/FirebaseManager.h"
#include "platform/PlatformUtils.h"

namespace HostFramework {

namespace {
template <class T>
void AddSingleton(const char* fullName) {
    Lua::StaticClass(fullName)
        .Static("GetInstance", [] { return static_cast<Engine::Object*>(T::GetInstance()); })
        .StaticProperty("instance", [] { return static_cast<Engine::Object*>(T::GetInstance()); });
}

Lua::Registration reg([] {
    AddSingleton<FirebaseManager>("HostFramework.FirebaseManager");
    AddSingleton<AppsFlyerManager>("HostFramework.AppsFlyerManager");
    AddSingleton<FacebookManager>("HostFramework.FacebookManager");
    AddSingleton<PlatformUtils>("PlatformUtils");
});
}  // namespace

}  // namespace HostFramework
