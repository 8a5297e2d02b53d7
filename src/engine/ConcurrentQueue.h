#pragma once
// A first-in first-out queue that any thread may fill and drain; the lock is held for one
// operation only.
#include <deque>
#include <mutex>
#include <optional>

namespace Engine {

template <class T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard<std::mutex> lock(_lockObj);
        _queue.push_back(std::move(item));
    }

    // The head, or nothing when the queue is empty.
    std::optional<T> Dequeue() {
        std::lock_guard<std::mutex> lock(_lockObj);
        if (_queue.empty()) return std::nullopt;
        std::optional<T> item(std::move(_queue.front()));
        _queue.pop_front();
        return item;
    }

private:
    std::mutex _lockObj;
    std::deque<T> _queue;
};

}  // namespace Engine
