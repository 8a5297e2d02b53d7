/*
 * Passes text messages to one replaceable sink, guarded by a mutex.
 */
#include "sdk/FrameQueue.h"

namespace Sdk {

void Messenger::SetSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void Messenger::Send(const std::string& object, const std::string& method, const std::string& text) const {
    Sink sink;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the sink runs unlocked and may itself call SetSink or Send.
        sink = sink_;
    }
    if (sink) sink(object, method, text);
}

}  // namespace Sdk
