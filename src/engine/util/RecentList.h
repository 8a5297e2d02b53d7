#pragma once
// The last N values added, oldest first: what a stand-in keeps of the calls made to it, for tests,
// without growing over a long run.
#include <cstddef>
#include <deque>
#include <utility>

namespace Engine {

template <class T, size_t N = 64>
class RecentList {
public:
    void Add(T v) {
        if (items_.size() == N) items_.pop_front();
        items_.push_back(std::move(v));
    }
    const std::deque<T>& items() const { return items_; }

private:
    std::deque<T> items_;
};

}  // namespace Engine
