/*
 * Picks the domain address first, and the IP address once name resolution has failed.
 */
#include "network/CommandUrl.h"

namespace HostFramework {

std::string CommandUrl::getUrlString() const {
    if (_hasUnresolvedHostNameError) return hasIpUrl() ? _ipUrl : _domainUrl;
    if (hasDomainUrl()) return _domainUrl;
    if (hasIpUrl()) return _ipUrl;
    return {};
}

}  // namespace HostFramework
