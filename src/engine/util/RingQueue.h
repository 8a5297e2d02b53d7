#pragma once
// A first-in first-out queue in a ring that only grows: once it has reached its working size, a
// queue in steady use (frames waiting to be sent, commands posted to the main thread) allocates
// nothing. Not synchronised; Engine::ConcurrentQueue adds the lock.
#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

template <class T>
class RingQueue {
public:
    bool empty() const { return _count == 0; }
    size_t size() const { return _count; }

    void push_back(T item) {
        if (_count == _ring.size()) Grow();
        _ring[(_head + _count) & (_ring.size() - 1)] = std::move(item);
        ++_count;
    }
    T& front() { return _ring[_head]; }
    T& back() { return _ring[(_head + _count - 1) & (_ring.size() - 1)]; }
    // Drops the head; what it held is released now, not at the slot's next use.
    void pop_front() {
        _ring[_head] = T();
        _head = (_head + 1) & (_ring.size() - 1);
        --_count;
    }
    // The head, moved out and dropped.
    T take_front() {
        T item(std::move(_ring[_head]));
        pop_front();
        return item;
    }

private:
    // Doubles the ring (a power of two, so positions wrap with a mask), keeping the order.
    void Grow() {
        std::vector<T> bigger(_ring.empty() ? 16 : 2 * _ring.size());
        for (size_t i = 0; i < _count; ++i) bigger[i] = std::move(_ring[(_head + i) & (_ring.size() - 1)]);
        _ring.swap(bigger);
        _head = 0;
    }

    std::vector<T> _ring;
    size_t _head = 0;
    size_t _count = 0;
};

}  // namespace Engine
