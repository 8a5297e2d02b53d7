#pragma once
// One endpoint by host name and by IP address. After a failed name resolution it switches to the IP
// address for good, for every command that shares it.
#include <string>

#include "lua/HostClass.h"

namespace HostFramework {

class CommandUrl {
public:
    CommandUrl(std::string domainUrl, std::string ipUrl)
        : _domainUrl(std::move(domainUrl)), _ipUrl(std::move(ipUrl)) {}

    const std::string& DomainUrl() const { return _domainUrl; }
    const std::string& IpUrl() const { return _ipUrl; }
    bool hasDomainUrl() const { return !_domainUrl.empty(); }
    bool hasIpUrl() const { return !_ipUrl.empty(); }
    bool hasUnresolvedHostNameError() const { return _hasUnresolvedHostNameError; }
    void setUnresolvedHostNameError() { _hasUnresolvedHostNameError = true; }

    std::string getUrlString() const;
    bool isUsingDomainUrl() const { return hasDomainUrl() && getUrlString() == _domainUrl; }

private:
    std::string _domainUrl;
    std::string _ipUrl;
    bool _hasUnresolvedHostNameError = false;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::CommandUrl);
