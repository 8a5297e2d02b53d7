#pragma once
// Actions the stand-ins hold back for a number of frames before they run on the main thread (an SDK
// answer, a Java callback). The shell calls Tick() once per frame.
#include <functional>
#include <mutex>
#include <string>

#include "engine/core/MainThread.h"

namespace Sdk {

class FrameQueue {
public:
    using Action = std::function<void()>;

    // Runs `action` inside the `frames`-th Tick from now (at least the next one). Any thread.
    void Post(int frames, Action action) { queue_.PostAfterFrames(frames, std::move(action)); }
    // Counts one frame down and runs what has come due, in the order it was posted.
    void Tick() { queue_.Drain(); }
    size_t Pending() const { return queue_.Pending(); }
    void Clear() { queue_.Clear(); }

private:
    Engine::MainThreadQueue queue_;
};

// Where the stand-ins deliver messages to named objects (the engine's message queue in the shell).
class Messenger {
public:
    using Sink = std::function<void(const std::string& object, const std::string& method, const std::string& text)>;
    void SetSink(Sink sink);
    // Without a sink the message is dropped, as a message to an object nobody created would be.
    void Send(const std::string& object, const std::string& method, const std::string& text) const;

private:
    mutable std::mutex mutex_;
    Sink sink_;
};

}  // namespace Sdk
