#pragma once
// Binary min-heaps in an array: the children of slot i are 2i + 1 and 2i + 2, the root holds the
// element that compares lowest. Heap<T> orders by T's own operator<; Heap<T, U> by U::Compare(a, b),
// where a negative answer means a sorts before b.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Framework {

namespace HeapDetail {

inline int32_t Parent(int32_t i) { return (i - 1) >> 1; }

// A negative key becomes a huge index, which the bounds check refuses like any other.
inline size_t Slot(int32_t key) { return static_cast<size_t>(static_cast<int64_t>(key)); }

// Moves `value` up from slot i while it sorts before its parent; gives its final slot.
template <class T, class Less>
int32_t SiftUp(std::vector<T>& data, int32_t i, T value, const Less& less) {
    while (i > 0 && less(value, data[Parent(i)])) {
        data[i] = std::move(data[Parent(i)]);
        i = Parent(i);
    }
    data[i] = std::move(value);
    return i;
}

// Moves `value` down from slot i among the children below `bound`; gives its final slot. A child
// equal to `value` moves up, so equal elements settle below it.
template <class T, class Less>
int32_t SiftDown(std::vector<T>& data, int32_t i, T value, int32_t bound, const Less& less) {
    for (;;) {
        int32_t child = 2 * i + 1;
        if (child >= bound) break;
        if (child + 1 < bound && less(data[child + 1], data[child])) ++child;
        if (less(value, data[child])) break;
        data[i] = std::move(data[child]);
        i = child;
    }
    data[i] = std::move(value);
    return i;
}

// What both heaps share: the storage, the count, Push and peak. Derived gives Less(), the order.
template <class T, class Derived>
class HeapBase {
public:
    bool IsEmpty() const { return HeapSize == 0; }
    int32_t size() const { return HeapSize; }

    // The storage slot as it stands, whatever the count; outside the storage it throws.
    T& operator[](int32_t key) { return Data.at(Slot(key)); }
    const T& operator[](int32_t key) const { return Data.at(Slot(key)); }

    // A full storage doubles first.
    void Push(T value) {
        if (static_cast<size_t>(HeapSize) == Data.size()) Data.resize(Data.size() * 2);
        SiftUp(Data, HeapSize, std::move(value), self().Less());
        ++HeapSize;
    }

    const T& peak() const {
        if (HeapSize == 0) throw std::out_of_range("peak of an empty heap");
        return Data[0];
    }

    int32_t HeapSize = 0;
    std::vector<T> Data;

protected:
    explicit HeapBase(size_t storage) : Data(storage) {}
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace HeapDetail

// Heap<T, U>: ordered by the comparer U; Heap<T> (U = void): ordered by T's operator<.
template <class T, class U = void>
class Heap : public HeapDetail::HeapBase<T, Heap<T, U>> {
    using Base = HeapDetail::HeapBase<T, Heap<T, U>>;
    friend Base;

public:
    static constexpr int32_t DEFAULT_CAPACITY = 16;

    explicit Heap(U comparator = U()) : Base(DEFAULT_CAPACITY), comparator(std::move(comparator)) {}

    // Keeps the storage; only the count starts again.
    void Clear() { this->HeapSize = 0; }

    T pop() {
        T root = this->peak();
        const int32_t last = this->HeapSize - 1;
        // The last slot is being vacated, so the children are bounded by it.
        HeapDetail::SiftDown(this->Data, 0, this->Data[last], last, Less());
        --this->HeapSize;
        return root;
    }

    U comparator;

private:
    auto Less() const {
        return [this](const T& a, const T& b) { return comparator.Compare(a, b) < 0; };
    }
};

template <class T>
class Heap<T, void> : public HeapDetail::HeapBase<T, Heap<T, void>> {
    using Base = HeapDetail::HeapBase<T, Heap<T, void>>;
    friend Base;

public:
    // A capacity of 0 could never double, so the storage has at least one slot.
    explicit Heap(int32_t capacity) : Base(0) {
        if (capacity < 0) throw std::out_of_range("heap capacity " + std::to_string(capacity));
        this->capacity = capacity < 1 ? 1 : capacity;
        Clear();
    }

    // Count 0 and fresh storage of the construction capacity.
    void Clear() {
        this->HeapSize = 0;
        this->Data = std::vector<T>(static_cast<size_t>(capacity));
    }

    T pop() {
        T root = this->peak();
        RemoveAt(0);
        return root;
    }

    // The last element takes the slot and settles down, or up when it sorts before the slot's
    // parent (an inner slot's replacement can come from another branch).
    void RemoveAt(int32_t index) {
        auto& size = this->HeapSize;
        if (index < 0 || index >= size) return;
        const int32_t slot = HeapDetail::SiftDown(this->Data, index, this->Data[size - 1], size, Less());
        --size;
        if (slot == index && index < size) HeapDetail::SiftUp(this->Data, index, this->Data[index], Less());
    }

    void Remove(const T& item) {
        for (int32_t i = 0; i < this->HeapSize; ++i)
            if (this->Data[i] == item) return RemoveAt(i);
    }

    int32_t capacity = 1;

private:
    static auto Less() {
        return [](const T& a, const T& b) { return a < b; };
    }
};

}  // namespace Framework
