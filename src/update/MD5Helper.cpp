#include "update/MD5Helper.h"

#include "engine/util/Md5.h"
#include "lua/Lua.h"

namespace HostFramework {

std::string MD5Helper::ComputeMD5(std::istream& content) { return Engine::Md5::Of(content, Engine::Md5::Case::Upper); }

std::string MD5Helper::ComputeMD5(std::string_view content) { return Engine::Md5::Of(content, Engine::Md5::Case::Upper); }

// Bytes travel to and from the scripts as strings; the digest of a string is that of its bytes.
static Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.MD5Helper").Static("ComputeMD5", [](std::string_view content) {
        return MD5Helper::ComputeMD5(content);
    });
});

}  // namespace HostFramework
