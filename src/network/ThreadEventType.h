#pragma once
// The kinds of worker-thread request events, as their `Key`.
#include <string_view>

namespace HostFramework {

struct ThreadEventType {
    static constexpr std::string_view DOWNLOAD = "Download";
    static constexpr std::string_view HTTPCLIENT = "HttpClient";
    static constexpr std::string_view EXTRAZIP = "ExtraZip";
};

}  // namespace HostFramework
