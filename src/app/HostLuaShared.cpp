#include "app/HostLuaShared.h"

#include "app/AppFacade.h"
#include "update/VersionInfo.h"
#include "update/VersionManager.h"

namespace HostFramework {

int32_t HostLuaShared::GetAppVersion() { return AppFacade::versionManager() ? VersionInfo::localPatchVer : 1; }

}  // namespace HostFramework
