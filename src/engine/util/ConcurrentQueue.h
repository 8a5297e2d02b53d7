#pragma once
// A first-in first-out queue that any thread may fill and drain; the lock is held for one
// operation only. The items live in a ring that only grows (Engine::RingQueue), so a queue in
// steady use (the TCP commands, the event bus) allocates nothing. An empty queue is seen without
// the lock, so a consumer that polls it often (a busy frame loop) does not contend with producers.
#include <atomic>
#include <mutex>
#include <optional>

#include "engine/util/RingQueue.h"

namespace Engine {

template <class T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard<std::mutex> lock(_lockObj);
        _queue.push_back(std::move(item));
        _size.store(_queue.size(), std::memory_order_release);
    }

    // The head, or nothing when the queue is empty. An item still being added is taken next time.
    std::optional<T> Dequeue() {
        if (_size.load(std::memory_order_acquire) == 0) return std::nullopt;
        std::lock_guard<std::mutex> lock(_lockObj);
        if (_queue.empty()) return std::nullopt;
        std::optional<T> item(_queue.take_front());
        _size.store(_queue.size(), std::memory_order_release);
        return item;
    }

private:
    std::mutex _lockObj;
    RingQueue<T> _queue;
    std::atomic<size_t> _size{0};  // the queue's size, readable without the lock
};

}  // namespace Engine
