/*
 * Keeps the state one command carries while it is handled. Derived classes fill the protected
 * fields; outside code reads them through the accessors and reports trouble through onFailed. The
 * parts are independent: a failure neither invalidates the command nor lowers its retry count.
 */
#pragma once
// What both kinds of command share: the endpoint, the failure handler, the sender and the retries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/CommandUrl.h"

namespace HostFramework {

class AbstractCommand {
public:
    using FailedHandler = std::function<void(int32_t code, const std::string& message)>;
    virtual ~AbstractCommand() = default;

    const std::shared_ptr<CommandUrl>& Url() const { return _url; }
    const void* Sender() const { return _sender; }
    bool Valid() const { return _valid; }
    int32_t RetryCount() const { return _retryCount; }
    void setRetryCount(int32_t n) { _retryCount = n; }
    bool NeedPrintLog() const { return _needPrintLog; }
    void setNeedPrintLog(bool v) { _needPrintLog = v; }

    // Without a handler the failure is dropped silently.
    void onFailed(int32_t errorCode, const std::string& errorMsg) {
        if (_failedHandler) _failedHandler(errorCode, errorMsg);
    }
    void invalidate() { _valid = false; }
    // There is no floor: 0 becomes -1.
    void minusRetryCount() { --_retryCount; }

protected:
    std::shared_ptr<CommandUrl> _url;
    FailedHandler _failedHandler;
    const void* _sender = nullptr;  // identity only
    int32_t _retryCount = 2;
    bool _valid = true;
    bool _needPrintLog = true;
};

}  // namespace HostFramework
