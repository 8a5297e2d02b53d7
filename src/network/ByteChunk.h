#pragma once
// A range of one of the byte pool's shared arrays. Move-only: a chunk has one holder at a time, and
// the holder gives it back with Dispose (or by letting it go out of scope).
#include <cstdint>
#include <utility>

namespace Network {

class BytesAllocator;

class ByteChunk {
public:
    ByteChunk() = default;
    // A range of an array the caller owns; the pool refuses such a chunk when it is returned.
    ByteChunk(uint8_t* bytes, int32_t offset, int32_t length) : bytes_(bytes), offset_(offset), length_(length) {}
    ByteChunk(ByteChunk&& other) noexcept { Steal(other); }
    ByteChunk& operator=(ByteChunk&& other) noexcept;
    ByteChunk(const ByteChunk&) = delete;
    ByteChunk& operator=(const ByteChunk&) = delete;
    ~ByteChunk();

    uint8_t* bytes() const { return bytes_; }
    int32_t offset() const { return offset_; }
    int32_t length() const { return length_; }
    int32_t end() const { return offset_ + length_; }
    // First byte of the range.
    uint8_t* data() const { return bytes_ + offset_; }
    bool empty() const { return bytes_ == nullptr; }

    // Ordering by length alone; nothing (null) orders before every chunk.
    int CompareTo(const ByteChunk* other) const;

    // Gives the range back to the pool; the chunk is empty afterwards.
    void Dispose();

private:
    friend class BytesAllocator;
    void Steal(ByteChunk& other) noexcept {
        bytes_ = std::exchange(other.bytes_, nullptr);
        offset_ = std::exchange(other.offset_, 0);
        length_ = std::exchange(other.length_, 0);
        slot_ = std::exchange(other.slot_, -1);
        generation_ = std::exchange(other.generation_, 0);
    }

    uint8_t* bytes_ = nullptr;
    int32_t offset_ = 0;
    int32_t length_ = 0;
    // The pool's record of this hand-out; -1 for a chunk the pool did not hand out.
    int32_t slot_ = -1;
    uint32_t generation_ = 0;
};

}  // namespace Network
