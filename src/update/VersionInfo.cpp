/*
 * Exposes the static version fields to Lua as readable and writable class properties, so host and
 * scripts work on the same values.
 */
#include "update/VersionInfo.h"

#include <string>

#include "lua/Lua.h"

namespace HostFramework {

// All of the state is static: the scripts read and write it on the class; an instance holds nothing.
static Lua::Registration reg([] {
    Lua::Class<VersionInfo> c("HostFramework.VersionInfo");
    c.Constructor<>();
    // The pointer is copied into both accessors because the loop variable ends with its round; the
    // field behind it is static and outlives them.
    for (auto [name, field] : {std::pair<const char*, std::string*>{"urlConfigStr", &VersionInfo::urlConfigStr},
                               {"onlineVersionInfo", &VersionInfo::onlineVersionInfo}})
        c.StaticProperty(name, [f = field] { return *f; }, [f = field](std::string v) { *f = std::move(v); });
    // The numbers need a loop of their own, since the pointer type differs.
    for (auto [name, field] : {std::pair<const char*, int32_t*>{"localPatchVer", &VersionInfo::localPatchVer},
                               {"onlinePatchVer", &VersionInfo::onlinePatchVer},
                               {"dataVer", &VersionInfo::dataVer},
                               {"coreVersion", &VersionInfo::coreVersion},
                               {"cppVersion", &VersionInfo::cppVersion},
                               {"clientVersion", &VersionInfo::clientVersion}})
        c.StaticProperty(name, [f = field] { return *f; }, [f = field](int32_t v) { *f = v; });
});

}  // namespace HostFramework
