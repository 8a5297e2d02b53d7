#include "network/BytesAllocator.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace Network {

namespace {

struct FreeRange {
    int32_t offset;
    int32_t length;
};

struct BackingArray {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;
    std::vector<FreeRange> freeList;  // in the order the ranges were appended
};

// The free set offers at most one range per length; adding a length that is present replaces the
// range held there, and the displaced range stays free in its array's list until a returned
// neighbour merges it in.
struct SetEntry {
    int32_t length;
    BackingArray* array;
    int32_t offset;
};

// One record per chunk handed out, so that a chunk given back twice or made up by its holder is
// recognised and refused before it can corrupt the free lists.
struct Slot {
    uint32_t generation = 0;
    bool live = false;
    BackingArray* array = nullptr;
    int32_t offset = 0;
    int32_t length = 0;
};

struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<BackingArray>> arrays;
    std::unordered_map<const uint8_t*, BackingArray*> byBytes;
    std::vector<SetEntry> set;  // sorted by length, unique lengths
    std::vector<Slot> slots;
    std::vector<int32_t> freeSlots;
    int64_t allocBytesNum = 0;
    int32_t handedOut = 0;

    void SetAdd(BackingArray* array, FreeRange r) {
        auto it = std::lower_bound(set.begin(), set.end(), r.length,
                                   [](const SetEntry& e, int32_t len) { return e.length < len; });
        if (it != set.end() && it->length == r.length) *it = SetEntry{r.length, array, r.offset};
        else set.insert(it, SetEntry{r.length, array, r.offset});
    }
    void SetRemoveLength(int32_t length) {
        auto it = std::lower_bound(set.begin(), set.end(), length,
                                   [](const SetEntry& e, int32_t len) { return e.length < len; });
        if (it != set.end() && it->length == length) set.erase(it);
    }
    int32_t TakeSlot(BackingArray* array, int32_t offset, int32_t length) {
        int32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<int32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& s = slots[index];
        s.live = true;
        s.array = array;
        s.offset = offset;
        s.length = length;
        ++handedOut;
        return index;
    }
};

// Never destroyed: chunks held by other statics may come back during process exit.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

ByteChunk& ByteChunk::operator=(ByteChunk&& other) noexcept {
    if (this != &other) {
        if (slot_ >= 0) Dispose();
        Steal(other);
    }
    return *this;
}

ByteChunk::~ByteChunk() {
    if (slot_ >= 0) Dispose();
}

int ByteChunk::CompareTo(const ByteChunk* other) const {
    if (!other) return 1;
    return length_ < other->length_ ? -1 : (length_ > other->length_ ? 1 : 0);
}

void ByteChunk::Dispose() { BytesAllocator::Return(*this); }

ByteChunk BytesAllocator::Get(int32_t len) {
    if (len < 0) throw Engine::ArgumentError("ByteChunk length must not be negative");
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    ByteChunk chunk;
    auto it = std::lower_bound(p.set.begin(), p.set.end(), len,
                               [](const SetEntry& e, int32_t l) { return e.length < l; });
    if (it != p.set.end()) {
        SetEntry found = *it;
        p.set.erase(it);
        auto& list = found.array->freeList;
        list.erase(std::find_if(list.begin(), list.end(),
                                [&](const FreeRange& r) { return r.offset == found.offset; }));
        if (found.length > len) {
            FreeRange rest{found.offset + len, found.length - len};
            list.push_back(rest);
            p.SetAdd(found.array, rest);
        }
        chunk.bytes_ = found.array->bytes.get();
        chunk.offset_ = found.offset;
        chunk.slot_ = p.TakeSlot(found.array, found.offset, len);
    } else {
        int64_t size = (static_cast<int64_t>(len) + AllocateMultiplier - 1) / AllocateMultiplier * AllocateMultiplier;
        if (size > INT32_MAX) throw Engine::ArgumentError("ByteChunk length too large");
        auto array = std::make_unique<BackingArray>();
        array->bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));  // zero-filled
        array->size = static_cast<int32_t>(size);
        if (size > len) {
            FreeRange rest{len, static_cast<int32_t>(size - len)};
            array->freeList.push_back(rest);
            p.SetAdd(array.get(), rest);
        }
        BackingArray* raw = array.get();
        p.byBytes.emplace(raw->bytes.get(), raw);
        p.arrays.push_back(std::move(array));
        p.allocBytesNum += size;
        chunk.bytes_ = raw->bytes.get();
        chunk.offset_ = 0;
        chunk.slot_ = p.TakeSlot(raw, 0, len);
    }
    chunk.length_ = len;
    chunk.generation_ = p.slots[chunk.slot_].generation;
    return chunk;
}

void BytesAllocator::Return(ByteChunk& chunk) {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    if (!chunk.bytes_) throw Engine::ArgumentError("Return ByteChunk not in use!!!");
    auto known = p.byBytes.find(chunk.bytes_);
    if (known == p.byBytes.end()) throw Engine::ArgumentError("Return Unknown ByteChunk!!!");
    BackingArray* array = known->second;
    if (chunk.slot_ < 0 || chunk.slot_ >= static_cast<int32_t>(p.slots.size()))
        throw Engine::ArgumentError("Return ByteChunk not in use!!!");
    Slot& slot = p.slots[chunk.slot_];
    if (!slot.live || slot.generation != chunk.generation_ || slot.array != array || slot.offset != chunk.offset_ ||
        slot.length != chunk.length_)
        throw Engine::ArgumentError("Return ByteChunk not in use!!!");

    FreeRange merged{chunk.offset_, chunk.length_};
    auto& list = array->freeList;
    int prev = -1, next = -1;
    for (int i = 0; i < static_cast<int>(list.size()) && (prev < 0 || next < 0); ++i) {
        if (list[i].offset == merged.offset + merged.length) next = i;
        else if (list[i].offset + list[i].length == merged.offset) prev = i;
    }
    FreeRange before{}, after{};
    if (prev >= 0) before = list[prev];
    if (next >= 0) after = list[next];
    // Erase the higher index first so the lower one stays valid.
    if (prev > next) {
        list.erase(list.begin() + prev);
        if (next >= 0) list.erase(list.begin() + next);
    } else {
        if (next >= 0) list.erase(list.begin() + next);
        if (prev >= 0) list.erase(list.begin() + prev);
    }
    if (prev >= 0) {
        p.SetRemoveLength(before.length);
        merged.offset = before.offset;
        merged.length += before.length;
    }
    if (next >= 0) {
        p.SetRemoveLength(after.length);
        merged.length += after.length;
    }
    list.push_back(merged);
    p.SetAdd(array, merged);

    slot.live = false;
    ++slot.generation;
    p.freeSlots.push_back(chunk.slot_);
    --p.handedOut;
    chunk.bytes_ = nullptr;
    chunk.offset_ = 0;
    chunk.length_ = 0;
    chunk.slot_ = -1;
    chunk.generation_ = 0;
}

int64_t BytesAllocator::AllocBytesNum() {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    return p.allocBytesNum;
}

int32_t BytesAllocator::HandedOutCount() {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    return p.handedOut;
}

void BytesAllocator::Reset() {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    if (p.handedOut != 0) throw Engine::ArgumentError("BytesAllocator.Reset with chunks handed out");
    p.set.clear();
    p.byBytes.clear();
    p.arrays.clear();
    p.slots.clear();
    p.freeSlots.clear();
    p.allocBytesNum = 0;
}

}  // namespace Network
