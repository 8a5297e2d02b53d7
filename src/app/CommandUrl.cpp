/*
 * Chooses which address of an endpoint to use and exposes that choice to Lua.
 */
#include "app/CommandUrl.h"

#include "lua/Lua.h"

namespace HostFramework {

std::string CommandUrl::getUrlString() const {
    // After a failed lookup the IP address wins; without one the domain URL is still returned,
    // even if empty.
    if (_hasUnresolvedHostNameError) return hasIpUrl() ? _ipUrl : _domainUrl;
    if (hasDomainUrl()) return _domainUrl;
    if (hasIpUrl()) return _ipUrl;
    return {};
}

// The scripts keep one of their own (HostLuaShared.SecondCheckVersionUrl).
static Lua::Registration reg([] {
    Lua::Class<CommandUrl>("HostFramework.CommandUrl")
        .Constructor<std::string, std::string>()
        .Method("getUrlString", &CommandUrl::getUrlString);
});

}  // namespace HostFramework
