#pragma once
// Result codes of the HTTP layer; every request ends with one of these or an HTTP status.
#include <cstdint>

namespace HostFramework {

struct CommandConst {
    static constexpr int32_t COMMAND_SUCCEED = 0;
    static constexpr int32_t NAME_RESOLUTION_FAILURE = 6;
    static constexpr int32_t HTTP_STATES_NOT_OK = 1001;
    static constexpr int32_t DOWNLOAD_FILE_EXCEPTION = 1002;
    static constexpr int32_t HTTP_WEB_EXCEPTION = 1003;
    static constexpr int32_t HTTP_EXCEPTION = 1004;
    static constexpr int32_t DOWNLOAD_TRY_COUNT_ERROR = 1005;
    static constexpr int32_t NETWORK_UNREACHABLE = 1006;
    static constexpr int32_t NETWORK_ERROR = 1010;
    static constexpr int32_t MD5_ERROR = 2000;
    static constexpr int32_t JSON_ERROR = 2001;
    static constexpr int32_t EXTRA_ERROR = 3000;
    static constexpr int32_t EXTRA_EXCEPTION = 3001;
    static constexpr const char* JSON_CONTENTTYPE = "application/json";
};

}  // namespace HostFramework
