#pragma once
// Which thread is the main thread (the one that game state, scripts and frame steps belong to), and
// the one way back to it: a queue that any thread posts actions into, to run now, after a number of
// frames or after seconds of game time. The runtime drains its own queue once a frame; a stand-in
// that counts frames itself may own another one and drain it where it ticks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// Marks the calling thread as the main thread (the runtime does this when it is created).
void SetMainThread();
bool IsMainThread();

class MainThreadQueue {
public:
    using Action = std::function<void()>;

    // Any thread. `owner` tags the action, so that Cancel(owner) drops it while it waits.
    // Runs in the next Drain.
    void Post(Action action, const void* owner = nullptr) { PostAfterFrames(1, std::move(action), owner); }
    // Runs in the frames-th Drain from now (at least the next one).
    void PostAfterFrames(int frames, Action action, const void* owner = nullptr);
    // Runs in the first Drain whose game time has reached the last drained time plus `seconds`.
    void PostAfterSeconds(double seconds, Action action, const void* owner = nullptr);
    void Cancel(const void* owner);
    void Clear();
    size_t Pending() const;

    // Main thread, once a frame, with that frame's game time. Runs the actions whose frame has come
    // (in post order), then those whose time has come (in post order), each inside Guard. Whatever
    // they post waits for a later Drain.
    void Drain(double gameTime = 0);

private:
    struct Item {
        int64_t dueDrain;  // frame lane: the Drain count at which it runs
        double dueTime;    // time lane: the game time at which it runs
        const void* owner;
        Action action;
    };
    mutable std::mutex mutex_;
    int64_t drains_ = 0;
    double now_ = 0;
    std::vector<Item> frameLane_;
    std::vector<Item> timeLane_;
    std::vector<Action> running_;  // main thread only; keeps its storage from frame to frame
};

}  // namespace Engine
