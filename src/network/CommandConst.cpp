/*
 * Publishes the result codes and the JSON content type to the scripts as constants of one static
 * class, by way of a file-level registration object. The values come straight from the C++ struct,
 * so a changed number needs no edit here, but a new code stays unknown to the scripts under this
 * class until it is added to the chain by hand.
 */
#include "network/CommandConst.h"

#include <string>

#include "lua/Lua.h"

namespace HostFramework {

// The scripts compare the "errorCode" of a result JSON with these.
static Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.CommandConst")
        .Constant("COMMAND_SUCCEED", CommandConst::COMMAND_SUCCEED)
        .Constant("NAME_RESOLUTION_FAILURE", CommandConst::NAME_RESOLUTION_FAILURE)
        .Constant("HTTP_STATES_NOT_OK", CommandConst::HTTP_STATES_NOT_OK)
        .Constant("DOWNLOAD_FILE_EXCEPTION", CommandConst::DOWNLOAD_FILE_EXCEPTION)
        .Constant("HTTP_WEB_EXCEPTION", CommandConst::HTTP_WEB_EXCEPTION)
        .Constant("HTTP_EXCEPTION", CommandConst::HTTP_EXCEPTION)
        .Constant("DOWNLOAD_TRY_COUNT_ERROR", CommandConst::DOWNLOAD_TRY_COUNT_ERROR)
        .Constant("NETWORK_UNREACHABLE", CommandConst::NETWORK_UNREACHABLE)
        .Constant("NETWORK_ERROR", CommandConst::NETWORK_ERROR)
        .Constant("MD5_ERROR", CommandConst::MD5_ERROR)
        .Constant("JSON_ERROR", CommandConst::JSON_ERROR)
        .Constant("EXTRA_ERROR", CommandConst::EXTRA_ERROR)
        .Constant("EXTRA_EXCEPTION", CommandConst::EXTRA_EXCEPTION)
        .Constant("JSON_CONTENTTYPE", std::string(CommandConst::JSON_CONTENTTYPE));
});

}  // namespace HostFramework
