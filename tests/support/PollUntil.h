#pragma once
// The one way a test waits for another thread: poll a condition with a bounded real-time deadline,
// doing one step of work (a frame, a pump, nothing) between looks.
#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// Steps until pred holds; false when the deadline passed first. Without a step the thread yields.
inline bool PollUntil(const std::function<bool()>& pred, const std::function<void()>& step = nullptr,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (step) step();
        else std::this_thread::yield();
    }
    return true;
}

}  // namespace TestSupport
