#pragma once
// The version state shared by the host and the scripts; all of it is static.
#include <cstdint>
#include <string>

#include "lua/HostClass.h"

namespace HostFramework {

class VersionInfo {
public:
    VersionInfo() = default;  // the scripts may construct one; it holds nothing

    static inline std::string urlConfigStr;       // the URL configuration as text
    static inline std::string onlineVersionInfo;  // body of the last successful version reply
    static inline int32_t localPatchVer = 0;      // installed patch number
    static inline int32_t onlinePatchVer = 0;     // the server's patch number
    static inline int32_t dataVer = 0;
    static inline int32_t coreVersion = 1;
    static inline int32_t cppVersion = 1;
    static inline int32_t clientVersion = 1;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::VersionInfo);
