#pragma once
#include <cstdint>

namespace Framework {

// Descending order for Heap<T, U>. Never answers 0: an equal value counts as less.
struct MaxHeapComparator {
    static int Compare(int32_t x, int32_t y) { return x < y ? 1 : -1; }
};

}  // namespace Framework
