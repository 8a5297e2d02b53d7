#pragma once
// The one way a test waits for another thread: poll a condition with a bounded real-time deadline,
// doing one step of work (a frame, a pump, nothing) between looks. A short pause follows each step,
// so a step that advances a clock cannot race far ahead of the peer it waits for, and a loaded
// machine still gives the other thread its turn.
#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// Steps until pred holds; false when the deadline passed first.
inline bool PollUntil(const std::function<bool()>& pred, const std::function<void()>& step = nullptr,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (step) step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

}  // namespace TestSupport
