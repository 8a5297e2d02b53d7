#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/util/Heap.h"
#include "engine/util/MaxHeapComparator.h"
#include "engine/util/MinHeapComparator.h"

using Framework::Heap;

namespace {

// Drains the heap and returns the elements in pop order, checking on the way that a pop lowers the
// count by exactly one.
template <class H>
std::vector<int> PopAll(H& heap) {
    std::vector<int> out;
    while (!heap.IsEmpty()) {
        const int before = heap.size();
        out.push_back(heap.pop());
        EXPECT_EQ(heap.size(), before - 1);
    }
    return out;
}

struct HeapCase {
    std::string name;
    int capacity;
    std::vector<int> pushes;
    // Runs between the pushes and the draining; an empty function means no edit.
    std::function<void(Heap<int>&)> edit;
    std::vector<int> popped;
};

TEST(HeapTest, PushEditAndPopInOrder) {
    // In the inner-slot case the pushes settle as 5 17 6 25 27 23 15. Removing slot 3 (25) moves
    // the last element, 15, there, below its parent 17, so sifting down alone would leave the
    // order broken. In the last case the unused slots hold 0, so a search that ran past the count
    // would find a 0 that was not pushed.
    const std::vector<HeapCase> cases = {
        {"grows past its capacity", 4, {5, 3, 9, 1, 7}, nullptr, {1, 3, 5, 7, 9}},
        {"capacity 0 still grows", 0, {2, 1, 3}, nullptr, {1, 2, 3}},
        {"equal elements", 2, {2, 2, 1, 2}, nullptr, {1, 2, 2, 2}},
        {"RemoveAt outside the count changes nothing", 4, {4, 2, 6},
         [](Heap<int>& h) { h.RemoveAt(-1); h.RemoveAt(h.size()); }, {2, 4, 6}},
        {"RemoveAt of the root", 4, {4, 2, 6, 1}, [](Heap<int>& h) { h.RemoveAt(0); }, {2, 4, 6}},
        {"RemoveAt of the last slot", 4, {1, 2, 3}, [](Heap<int>& h) { h.RemoveAt(2); }, {1, 2}},
        // The replacement comes from another branch and sorts before the slot's parent.
        {"RemoveAt of an inner slot sifts up", 16, {17, 6, 5, 25, 27, 23, 15},
         [](Heap<int>& h) { h.RemoveAt(3); }, {5, 6, 15, 17, 23, 27}},
        {"Remove of a present and an absent item", 4, {3, 8, 1, 5},
         [](Heap<int>& h) { h.Remove(8); h.Remove(42); }, {1, 3, 5}},
        {"Remove of the default value when absent", 8, {3, 1},
         [](Heap<int>& h) { h.Remove(0); }, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Heap<int> heap(c.capacity);
        for (int v : c.pushes) heap.Push(v);
        // The pushes must not be empty, since both peak and min_element need an element.
        EXPECT_EQ(heap.peak(), *std::min_element(c.pushes.begin(), c.pushes.end()));
        if (c.edit) c.edit(heap);
        EXPECT_EQ(PopAll(heap), c.popped);
    }
}

// Random pushes and removals, checked against a sorted copy after every step.
TEST(HeapTest, StaysOrderedUnderRandomEdits) {
    std::mt19937 rng(21);
    Heap<int> heap(1);
    std::vector<int> model;
    for (int step = 0; step < 4000; ++step) {
        // Two of the four outcomes push, one removes a slot and one pops; an empty model forces a
        // push, so slot and pop have something to work on.
        const int op = static_cast<int>(rng() % 4);
        if (op < 2 || model.empty()) {
            // A range of 100 values makes duplicates common.
            const int v = static_cast<int>(rng() % 100);
            heap.Push(v);
            model.push_back(v);
        } else if (op == 2) {
            const int slot = static_cast<int>(rng() % static_cast<unsigned>(heap.size()));
            // Read before the removal, because another element may fill the slot afterwards.
            const int value = heap[slot];
            heap.RemoveAt(slot);
            // Erases one occurrence; equal ints are interchangeable, so which one does not matter.
            model.erase(std::find(model.begin(), model.end(), value));
        } else {
            EXPECT_EQ(heap.pop(), *std::min_element(model.begin(), model.end()));
            model.erase(std::min_element(model.begin(), model.end()));
        }
        ASSERT_EQ(heap.size(), static_cast<int>(model.size()));
        // The parent of slot i is (i - 1) / 2. A child may equal its parent but must not sort
        // before it.
        for (int i = 1; i < heap.size(); ++i) ASSERT_FALSE(heap[i] < heap[(i - 1) / 2]) << "step " << step;
    }
    std::sort(model.begin(), model.end());
    EXPECT_EQ(PopAll(heap), model);
}

TEST(HeapTest, EmptyHeapAndStorageBoundsThrow) {
    Heap<int> heap(4);
    EXPECT_THROW(heap.peak(), std::out_of_range);
    EXPECT_THROW(heap.pop(), std::out_of_range);
    EXPECT_EQ(heap[3], 0);  // storage beyond the count reads as it stands
    // The limit is the storage size, 4, and not the count, which is 0 here.
    EXPECT_THROW(heap[4], std::out_of_range);
    EXPECT_THROW(heap[-1], std::out_of_range);
    EXPECT_THROW(Heap<int>(-1), std::out_of_range);

    using Compared = Heap<int, Framework::MinHeapComparator>;
    Compared compared;
    EXPECT_THROW(compared.peak(), std::out_of_range);
    EXPECT_THROW(compared.pop(), std::out_of_range);
    EXPECT_THROW(compared[Compared::DEFAULT_CAPACITY], std::out_of_range);
}

TEST(HeapTest, TheTwoClearForms) {
    Heap<int> heap(4);
    for (int v : {5, 4, 3, 2, 1}) heap.Push(v);
    // The fifth push finds the 4 slots full and doubles them.
    EXPECT_EQ(heap.Data.size(), 8u);
    heap.Clear();
    EXPECT_TRUE(heap.IsEmpty());
    EXPECT_EQ(heap.Data, std::vector<int>(4));  // fresh storage of the construction capacity

    Heap<int, Framework::MinHeapComparator> compared;
    for (int v = 17; v > 0; --v) compared.Push(v);
    compared.Clear();
    EXPECT_TRUE(compared.IsEmpty());
    EXPECT_EQ(compared.Data.size(), 32u);  // storage kept
    // The old root is still in the storage although the count is 0, so the next push must
    // overwrite it and not compare with it.
    EXPECT_EQ(compared.Data[0], 1);
    compared.Push(9);
    EXPECT_EQ(PopAll(compared), std::vector<int>{9});
}

// Equal elements answer 1 in the min form and -1 in the max form, so a heap using these comparers
// cannot test for 0 to detect equality, and swapping the arguments does not flip the sign for
// equals.
TEST(HeapTest, ComparersNeverAnswerZero) {
    EXPECT_EQ(Framework::MinHeapComparator::Compare(1, 2), -1);
    EXPECT_EQ(Framework::MinHeapComparator::Compare(2, 1), 1);
    EXPECT_EQ(Framework::MinHeapComparator::Compare(3, 3), 1);
    EXPECT_EQ(Framework::MaxHeapComparator::Compare(1, 2), 1);
    EXPECT_EQ(Framework::MaxHeapComparator::Compare(2, 1), -1);
    EXPECT_EQ(Framework::MaxHeapComparator::Compare(3, 3), -1);
}

template <class Comparer>
std::vector<int> PushThenPopAll(const std::vector<int>& values) {
    Heap<int, Comparer> heap;
    for (int v : values) heap.Push(v);
    EXPECT_EQ(heap.size(), static_cast<int>(values.size()));
    return PopAll(heap);
}

TEST(HeapTest, ComparerHeapPopsInComparerOrder) {
    std::mt19937 rng(7);
    for (size_t count : {1u, 2u, 16u, 17u, 100u}) {
        SCOPED_TRACE(count);
        std::vector<int> values(count);
        // The cast comes before the subtraction so that it is done on signed values, giving -25 to
        // 24.
        for (auto& v : values) v = static_cast<int>(rng() % 50) - 25;
        std::vector<int> ascending = values;
        std::sort(ascending.begin(), ascending.end());
        std::vector<int> descending(ascending.rbegin(), ascending.rend());
        EXPECT_EQ(PushThenPopAll<Framework::MinHeapComparator>(values), ascending);
        EXPECT_EQ(PushThenPopAll<Framework::MaxHeapComparator>(values), descending);
    }
}

}  // namespace
