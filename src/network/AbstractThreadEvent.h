#pragma once
// The base of the request events that do blocking work on the thread that runs them and hand
// their result to the main thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace HostFramework {

class AbstractThreadEvent {
public:
    virtual ~AbstractThreadEvent() = default;

    // The result JSON the scripts receive: {"errorCode", "response", "errorMessage"}.
    static std::string formatJson(int32_t errorCode, const std::string& response, const std::string& errorMessage);

    // The event's kind, one of ThreadEventType.
    std::string Key;

protected:
    explicit AbstractThreadEvent(std::string_view key) : Key(key) {}
};

}  // namespace HostFramework
