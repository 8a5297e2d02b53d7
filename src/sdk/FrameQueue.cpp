#include "sdk/FrameQueue.h"

#include <algorithm>

namespace Sdk {

void FrameQueue::Post(int frames, Action action) {
    std::lock_guard lock(mutex_);
    items_.push_back({std::max(frames, 1), std::move(action)});
}

void FrameQueue::Tick() {
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return;
        size_t kept = 0;
        for (auto& item : items_) {
            if (--item.remaining <= 0) {
                due_.push_back(std::move(item.action));
            } else {
                if (&items_[kept] != &item) items_[kept] = std::move(item);
                ++kept;
            }
        }
        items_.resize(kept);
    }
    // Outside the lock: an action may post again.
    std::vector<Action> run;
    run.swap(due_);
    for (auto& action : run) action();
    run.clear();
    due_.swap(run);  // keep the capacity for the next frame; Tick is main-thread only
}

size_t FrameQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void FrameQueue::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
}

void Messenger::SetSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void Messenger::Send(const std::string& object, const std::string& method, const std::string& text) const {
    Sink sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (sink) sink(object, method, text);
}

}  // namespace Sdk
