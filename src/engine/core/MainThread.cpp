#include "engine/core/MainThread.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/core/Guard.h"

namespace Engine {
namespace {
std::atomic<std::thread::id> g_main{std::this_thread::get_id()};

// Moves the items that `due` selects to `out`, keeping the others in order.
template <class Lane, class Due>
void TakeDue(std::vector<MainThreadQueue::Action>& out, Lane& lane, Due due) {
    auto keep = lane.begin();
    for (auto it = lane.begin(); it != lane.end(); ++it) {
        if (due(*it)) out.push_back(std::move(it->action));
        else if (keep != it) *keep++ = std::move(*it);
        else ++keep;
    }
    lane.erase(keep, lane.end());
}
}  // namespace

void SetMainThread() { g_main = std::this_thread::get_id(); }
bool IsMainThread() { return g_main.load() == std::this_thread::get_id(); }

void MainThreadQueue::PostAfterFrames(int frames, Action action, const void* owner) {
    std::lock_guard lock(mutex_);
    frameLane_.push_back(Item{drains_ + std::max(frames, 1), 0, owner, std::move(action)});
}

void MainThreadQueue::PostAfterSeconds(double seconds, Action action, const void* owner) {
    std::lock_guard lock(mutex_);
    timeLane_.push_back(Item{0, now_ + seconds, owner, std::move(action)});
}

void MainThreadQueue::Cancel(const void* owner) {
    std::vector<Item> dropped;  // destroyed outside the lock: a capture's destructor may post
    {
        std::lock_guard lock(mutex_);
        for (auto* lane : {&frameLane_, &timeLane_}) {
            auto mine = std::stable_partition(lane->begin(), lane->end(), [&](const Item& i) { return i.owner != owner; });
            std::move(mine, lane->end(), std::back_inserter(dropped));
            lane->erase(mine, lane->end());
        }
    }
}

void MainThreadQueue::Clear() {
    std::vector<Item> frames, times;
    {
        std::lock_guard lock(mutex_);
        frames.swap(frameLane_);
        times.swap(timeLane_);
    }
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return frameLane_.size() + timeLane_.size();
}

void MainThreadQueue::Drain(double gameTime) {
    running_.clear();
    {
        std::lock_guard lock(mutex_);
        const int64_t drain = ++drains_;
        now_ = gameTime;
        TakeDue(running_, frameLane_, [&](const Item& i) { return i.dueDrain <= drain; });
        TakeDue(running_, timeLane_, [&](const Item& i) { return i.dueTime <= gameTime; });
    }
    for (auto& action : running_)
        if (action) Guard(action);
    running_.clear();
}

}  // namespace Engine
