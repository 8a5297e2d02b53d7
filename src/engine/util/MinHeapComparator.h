#pragma once
#include <cstdint>

namespace Framework {

// Ascending order for Heap<T, U>. Never answers 0: an equal value counts as greater.
struct MinHeapComparator {
    static int Compare(int32_t x, int32_t y) { return x < y ? -1 : 1; }
};

}  // namespace Framework
