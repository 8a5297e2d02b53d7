#include "network/BytesAllocator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace Network {

namespace {

struct BackingArray;

// A free range as the best-fit set holds it. Every free range has its own entry, so equal lengths
// in any number of arrays all stay findable; among equal lengths the most recently freed comes first.
struct SetEntry {
    int32_t length;
    uint64_t stamp;
    BackingArray* array;
    int32_t offset;
    // Stamps are unique within the pool, so no two entries compare equal, and length and stamp
    // alone are enough to erase the right one.
    bool operator<(const SetEntry& o) const { return length != o.length ? length < o.length : stamp > o.stamp; }
};

struct FreeRange {
    int32_t length;
    uint64_t stamp;  // the range's key in the set
};

struct BackingArray {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;
    std::pmr::map<int32_t, FreeRange> freeRanges;  // by offset, so both neighbours are found at once
    explicit BackingArray(std::pmr::memory_resource* nodes) : freeRanges(nodes) {}
};

// One record per chunk handed out, so that a chunk given back twice or made up by its holder is
// recognised and refused before it can corrupt the free lists.
struct Slot {
    // Goes up at each return, so a chunk from an earlier use of this record no longer matches.
    uint32_t generation = 0;
    bool live = false;
    BackingArray* array = nullptr;
    int32_t offset = 0;
    int32_t length = 0;
};

struct Pool {
    std::mutex mutex;
    // Set and map nodes are recycled here under the pool mutex, so steady traffic allocates nothing.
    std::pmr::unsynchronized_pool_resource nodes;
    // Held by pointer so that the arrays keep their addresses when the vector grows; the set,
    // byBytes and the slots store raw pointers to them.
    std::vector<std::unique_ptr<BackingArray>> arrays;
    std::unordered_map<const uint8_t*, BackingArray*> byBytes;
    std::pmr::set<SetEntry> set{&nodes};
    std::vector<Slot> slots;
    std::vector<int32_t> freeSlots;
    // Total size of the arrays, free or handed out; returning a chunk does not lower it.
    int64_t allocBytesNum = 0;
    int32_t handedOut = 0;
    uint64_t nextStamp = 0;

    void AddFree(BackingArray* array, int32_t offset, int32_t length) {
        uint64_t stamp = nextStamp++;
        array->freeRanges.emplace(offset, FreeRange{length, stamp});
        set.insert(SetEntry{length, stamp, array, offset});
    }
    void RemoveFree(BackingArray* array, std::pmr::map<int32_t, FreeRange>::iterator it) {
        // The set entry goes first, because its key is read through the iterator that the next
        // line invalidates.
        set.erase(SetEntry{it->second.length, it->second.stamp, array, it->first});
        array->freeRanges.erase(it);
    }
    int32_t TakeSlot(BackingArray* array, int32_t offset, int32_t length) {
        int32_t index;
        if (!freeSlots.empty()) {
            // A reused record keeps its generation, which the last return already raised.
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
        // A chunk over the caller's own array has slot -1 and is just overwritten: Return would
        // throw for it, and a throw out of a noexcept function ends the process. The destructor
        // checks for the same reason.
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
    // The largest stamp sorts first among equal lengths, so this finds the shortest range of at
    // least len. With 100, 300 and 300 free, a request for 200 gets the 300 freed last.
    auto it = p.set.lower_bound(SetEntry{len, UINT64_MAX, nullptr, 0});
    if (it != p.set.end()) {
        // Copied because RemoveFree erases the node that it points to.
        SetEntry found = *it;
        p.RemoveFree(found.array, found.array->freeRanges.find(found.offset));
        // The unused tail stays free: taking 100 from a range of 300 at offset 50 leaves 200 at
        // offset 150.
        if (found.length > len) p.AddFree(found.array, found.offset + len, found.length - len);
        // A reused range still holds what its last holder wrote; just new arrays start as zeros.
        chunk.bytes_ = found.array->bytes.get();
        chunk.offset_ = found.offset;
        chunk.slot_ = p.TakeSlot(found.array, found.offset, len);
    } else {
        // Rounds up to a whole multiple of AllocateMultiplier, in 64 bits so that a length near
        // INT32_MAX cannot overflow before the check.
        int64_t size = (static_cast<int64_t>(len) + AllocateMultiplier - 1) / AllocateMultiplier * AllocateMultiplier;
        if (size > INT32_MAX) throw Engine::ArgumentError("ByteChunk length too large");
        auto array = std::make_unique<BackingArray>(&p.nodes);
        array->bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));  // zero-filled
        array->size = static_cast<int32_t>(size);
        if (size > len) p.AddFree(array.get(), len, static_cast<int32_t>(size - len));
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
    // The checks come before the first change, so a refused chunk leaves both the pool and itself
    // as they were.
    if (!chunk.bytes_) throw Engine::ArgumentError("Return ByteChunk not in use!!!");
    auto known = p.byBytes.find(chunk.bytes_);
    if (known == p.byBytes.end()) throw Engine::ArgumentError("Return Unknown ByteChunk!!!");
    BackingArray* array = known->second;
    if (chunk.slot_ < 0 || chunk.slot_ >= static_cast<int32_t>(p.slots.size()))
        throw Engine::ArgumentError("Return ByteChunk not in use!!!");
    Slot& slot = p.slots[chunk.slot_];
    // A chunk must match its record in full, since returning a wrong offset or length would free
    // bytes that belong to another holder.
    if (!slot.live || slot.generation != chunk.generation_ || slot.array != array || slot.offset != chunk.offset_ ||
        slot.length != chunk.length_)
        throw Engine::ArgumentError("Return ByteChunk not in use!!!");

    int32_t offset = chunk.offset_, length = chunk.length_;
    auto& ranges = array->freeRanges;
    // A free range that starts where this one ends is absorbed: offset 100 and length 50, with 50
    // free at 150, become length 100.
    auto next = ranges.find(offset + length);
    if (next != ranges.end()) {
        length += next->second.length;
        p.RemoveFree(array, next);
    }
    auto prev = ranges.lower_bound(offset);
    if (prev != ranges.begin() && (--prev)->first + prev->second.length == offset) {
        offset = prev->first;
        length += prev->second.length;
        p.RemoveFree(array, prev);
    }
    p.AddFree(array, offset, length);

    slot.live = false;
    ++slot.generation;
    p.freeSlots.push_back(chunk.slot_);
    --p.handedOut;
    // Emptying the chunk makes its destructor do nothing and a second Dispose fail at the first
    // check.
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
    // Clearing the arrays frees their memory, which would leave the pointers in outstanding chunks
    // dangling.
    if (p.handedOut != 0) throw Engine::ArgumentError("BytesAllocator.Reset with chunks handed out");
    p.set.clear();
    p.byBytes.clear();
    p.arrays.clear();
    p.nextStamp = 0;
    p.slots.clear();
    p.freeSlots.clear();
    p.allocBytesNum = 0;
}

}  // namespace Network
