#pragma once
// Process-wide pool of byte ranges carved from large arrays that are never released. Free ranges
// are found by best fit on their length (every free range stays findable, whatever its length) and
// merged with their free neighbours when they come back.
// Every call takes the one pool mutex, so any thread may use it.
#include <cstdint>

#include "network/ByteChunk.h"

namespace Network {

class BytesAllocator {
public:
    static constexpr int32_t AllocateMultiplier = 1024;

    // A chunk of exactly len bytes. A reused range holds what its last holder left; a new array is
    // zero-filled.
    static ByteChunk Get(int32_t len);
    // Gives a chunk back; it is empty afterwards. A chunk of an array the pool never made, or one
    // that is not currently handed out (given back already), is refused with Engine::ArgumentError
    // and the pool is left unchanged.
    static void Return(ByteChunk& chunk);

    // Total size of all arrays created so far.
    static int64_t AllocBytesNum();
    // Chunks handed out and not yet given back.
    static int32_t HandedOutCount();
    // Forgets every array (tests). Refused while a chunk is handed out.
    static void Reset();
};

}  // namespace Network
