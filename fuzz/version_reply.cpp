// The update server's version reply into its parser: a malformed reply must surface as the parser's
// std::runtime_error, nothing else.
#include <stdexcept>

#include "FuzzSupport.h"
#include "update/VersionReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto reply = HostFramework::VersionReply::Parse(Fuzz::View(data, size));
        (void)reply;
    } catch (const std::runtime_error&) {
    }
    return 0;
}
