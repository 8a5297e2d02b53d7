#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/Object.h"
#include "network/BytesAllocator.h"

using Network::ByteChunk;
using Network::BytesAllocator;

namespace {

class BytesAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { BytesAllocator::Reset(); }
    // Chunks that are locals of a test body are destroyed before TearDown runs, so a count above
    // zero means that a range was lost.
    void TearDown() override { EXPECT_EQ(BytesAllocator::HandedOutCount(), 0); }
};

// FAIL leaves the function with a plain return, so this helper has to be void. An exception of
// another type is not caught here and fails the calling test.
void ExpectRefused(ByteChunk& chunk, const char* message) {
    try {
        BytesAllocator::Return(chunk);
        FAIL() << "return was accepted";
    } catch (const Engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

TEST_F(BytesAllocatorTest, FirstGetCarvesAZeroFilledArrayAndKeepsTheRestFree) {
    // The new array has 1,024 bytes, so taking 38 leaves the free range (38, 986).
    ByteChunk a = BytesAllocator::Get(38);
    EXPECT_EQ(a.offset(), 0);
    EXPECT_EQ(a.length(), 38);
    EXPECT_EQ(a.end(), 38);
    EXPECT_EQ(BytesAllocator::AllocBytesNum(), 1024);
    EXPECT_TRUE(std::all_of(a.data(), a.data() + 38, [](uint8_t b) { return b == 0; }));

    ByteChunk rest = BytesAllocator::Get(986);  // exactly the free rest, no new array
    EXPECT_EQ(rest.bytes(), a.bytes());
    EXPECT_EQ(rest.offset(), 38);
    EXPECT_EQ(BytesAllocator::AllocBytesNum(), 1024);
}

TEST_F(BytesAllocatorTest, NewArraysComeInWholeKibibytes) {
    struct Case {
        int32_t len;
        int64_t arraySize;
    } cases[] = {{1, 1024}, {1024, 1024}, {1025, 2048}, {3000, 3072}};
    for (const auto& c : cases) {
        // The chunks of the round before are already destroyed here. Starting from an empty pool
        // makes the total below the size of a single array.
        BytesAllocator::Reset();
        ByteChunk chunk = BytesAllocator::Get(c.len);
        EXPECT_EQ(BytesAllocator::AllocBytesNum(), c.arraySize) << c.len;
        ByteChunk next = BytesAllocator::Get(1);  // an exact fit leaves nothing to take
        // After Get(3000) the array of 3,072 has 72 bytes left and serves the extra byte. After
        // Get(1024) nothing is left, so the byte must come from another array.
        EXPECT_EQ(next.bytes() == chunk.bytes(), c.arraySize > c.len) << c.len;
    }
}

TEST_F(BytesAllocatorTest, BestFitTakesTheSmallestRangeThatFitsAndKeepsItsRest) {
    // The lengths add up to 1,024, and the chunks start at 0, 100, 150 and 450. With no free tail,
    // only the ranges freed below can serve the later gets.
    ByteChunk x1 = BytesAllocator::Get(100), x2 = BytesAllocator::Get(50), x3 = BytesAllocator::Get(300),
              x4 = BytesAllocator::Get(574);  // fills the array exactly
    x1.Dispose();                             // free (0, 100)
    x3.Dispose();                             // free (150, 300)
    // The free range of 100 is too short, so this takes the front of (150, 300) and leaves (300,
    // 150).
    ByteChunk a = BytesAllocator::Get(150);
    EXPECT_EQ(a.bytes(), x2.bytes());
    EXPECT_EQ(a.offset(), 150);
    ByteChunk b = BytesAllocator::Get(150);  // the rest right behind it
    EXPECT_EQ(b.offset(), 300);
    ByteChunk c = BytesAllocator::Get(100);
    EXPECT_EQ(c.offset(), 0);
    EXPECT_EQ(BytesAllocator::AllocBytesNum(), 1024);
}

TEST_F(BytesAllocatorTest, ReturningInAnyOrderMergesBackIntoOneRange) {
    // next_permutation goes through all 24 orders only when it starts from the sorted one.
    std::vector<int> order = {0, 1, 2, 3};
    do {
        BytesAllocator::Reset();
        ByteChunk parts[4] = {BytesAllocator::Get(100), BytesAllocator::Get(200), BytesAllocator::Get(300),
                              BytesAllocator::Get(424)};
        uint8_t* array = parts[0].bytes();
        for (int i : order) parts[i].Dispose();
        // This fits the old array only if the four returned ranges have become a single one of
        // 1,024. Had any two stayed apart, a second array would raise the total to 2,048.
        ByteChunk whole = BytesAllocator::Get(1024);
        EXPECT_EQ(whole.bytes(), array);
        EXPECT_EQ(whole.offset(), 0);
        EXPECT_EQ(BytesAllocator::AllocBytesNum(), 1024);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(BytesAllocatorTest, EqualLengthsInTwoArraysAreBothOffered) {
    ByteChunk a = BytesAllocator::Get(1000);  // array A, free (A, 1000, 24)
    ByteChunk b = BytesAllocator::Get(1000);  // array B, free (B, 1000, 24)
    ASSERT_NE(a.bytes(), b.bytes());
    // Both free ranges are 24 long, so neither may replace the other in the pool's records. The
    // two gets of 24 must use up both without a third array.
    ByteChunk small = BytesAllocator::Get(24);
    EXPECT_EQ(small.bytes(), b.bytes());  // the most recently freed first
    ByteChunk other = BytesAllocator::Get(24);
    EXPECT_EQ(other.bytes(), a.bytes());
    EXPECT_EQ(other.offset(), 1000);
    EXPECT_EQ(BytesAllocator::AllocBytesNum(), 2 * 1024);
}

// Long interleaved runs of what the TCP channel does must reuse the free space: the pool stays
// within a small factor of the most bytes ever held at once.
TEST_F(BytesAllocatorTest, LongInterleavedRunsStayNearThePeakLiveBytes) {
    int64_t live = 0, peak = 0;
    auto hold = [&](ByteChunk& slot, int32_t len) {
        live -= slot.length();
        // The new chunk is taken before the assignment gives the old one back, so both are out for
        // a moment. The peak leaves that overlap out and counts only what the slots hold
        // afterwards.
        slot = BytesAllocator::Get(len);
        live += len;
        peak = std::max(peak, live);
    };
    // 298-byte frames cut out of 1,024-byte receives, with a split buffer carried between them.
    ByteChunk receive, split, frame;
    for (int i = 0; i < 20000; ++i) {
        hold(receive, 1 + (i * 389) % 1024);
        // The split buffer cycles through 1,024, 1,322 and 1,620 bytes, so it often needs more
        // than one kibibyte in a row.
        hold(split, 1024 + (i % 3) * 298);
        hold(frame, 298);
    }
    receive.Dispose();
    split.Dispose();
    frame.Dispose();
    // Dispose bypasses hold, so the running count has to be cleared by hand.
    live = 0;
    // 64 chunks held at once and replaced out of order, as frames queued and acknowledged are.
    std::vector<ByteChunk> held(64);
    // The unsigned product wraps around, which is well defined. The factor is odd, so 64
    // consecutive values of i reach each of the 64 slots once, in the order 0, 49, 34, 19 and so
    // on. Lengths run from 38 to 937.
    for (uint32_t i = 0; i < 200000; ++i) hold(held[(i * 2654435761u) % held.size()], 38 + (i * 97) % 900);
    EXPECT_LE(BytesAllocator::AllocBytesNum(), 4 * peak) << "peak live bytes " << peak;
    held.clear();
}

TEST_F(BytesAllocatorTest, RefusedReturnsLeaveThePoolUnchanged) {
    // An array that the pool did not allocate gets its own message, unlike a range of a pool array
    // that is not in use.
    uint8_t foreign[16] = {};
    ByteChunk unknown(foreign, 0, 16);
    ExpectRefused(unknown, "Return Unknown ByteChunk!!!");

    ByteChunk c = BytesAllocator::Get(10);
    uint8_t* array = c.bytes();
    ByteChunk forged(array, 0, 10);  // same range, not handed out by the pool
    ExpectRefused(forged, "Return ByteChunk not in use!!!");
    c.Dispose();
    EXPECT_TRUE(c.empty());
    ExpectRefused(c, "Return ByteChunk not in use!!!");  // given back twice
    ByteChunk forgedAgain(array, 0, 10);                 // the range is free now; still refused
    ExpectRefused(forgedAgain, "Return ByteChunk not in use!!!");

    // Nothing was freed twice: two gets never overlap.
    ByteChunk x = BytesAllocator::Get(10), y = BytesAllocator::Get(10);
    // Ranges are half open, so one that ends where the other begins does not overlap it, and
    // ranges in different arrays cannot.
    EXPECT_TRUE(x.end() <= y.offset() || y.end() <= x.offset() || x.bytes() != y.bytes());
    EXPECT_EQ(BytesAllocator::AllocBytesNum(), 1024);
    EXPECT_EQ(BytesAllocator::HandedOutCount(), 2);
}

TEST_F(BytesAllocatorTest, ChunksGoBackWhenTheirHolderLetsGo) {
    {
        ByteChunk a = BytesAllocator::Get(64);
        ByteChunk moved = std::move(a);
        EXPECT_TRUE(a.empty());
        // The move hands over the range without a second holder: the source is empty and the count
        // stays at 1.
        EXPECT_EQ(BytesAllocator::HandedOutCount(), 1);
        moved = BytesAllocator::Get(32);  // assigning over a held chunk gives the old one back
        EXPECT_EQ(BytesAllocator::HandedOutCount(), 1);
    }
    EXPECT_EQ(BytesAllocator::HandedOutCount(), 0);
    EXPECT_THROW(BytesAllocator::Get(-1), Engine::ArgumentError);
}

TEST_F(BytesAllocatorTest, CompareToOrdersByLengthAndPutsNothingFirst) {
    ByteChunk a = BytesAllocator::Get(10), b = BytesAllocator::Get(20), c = BytesAllocator::Get(20);
    EXPECT_EQ(a.CompareTo(nullptr), 1);
    EXPECT_LT(a.CompareTo(&b), 0);
    EXPECT_GT(b.CompareTo(&a), 0);
    EXPECT_EQ(b.CompareTo(&c), 0);
}

TEST_F(BytesAllocatorTest, ConcurrentHoldersNeverShareBytes) {
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &overlaps] {
            std::vector<ByteChunk> held;
            for (int i = 0; i < 3000; ++i) {
                // Lengths from 1 to 1,500 mix ranges that share an array with ones too long for a
                // single kibibyte.
                int32_t len = 1 + (i * 37 + t * 101) % 1500;
                ByteChunk c = BytesAllocator::Get(len);
                // Each thread fills its chunks with its own number, 1 to 6, so a foreign write
                // shows up as a different byte. Zero is not used, since new arrays are
                // zero-filled.
                std::memset(c.data(), t + 1, static_cast<size_t>(len));
                held.push_back(std::move(c));
                if (held.size() > 8) {
                    // The oldest chunk is checked just before it goes back, after eight further
                    // gets by this thread and whatever the others did meanwhile.
                    ByteChunk& old = held.front();
                    for (int32_t k = 0; k < old.length(); ++k)
                        if (old.data()[k] != t + 1) {
                            ++overlaps;
                            break;
                        }
                    held.erase(held.begin());
                }
            }
        });
    }
    // Each thread's remaining chunks are destroyed when its function ends, so after the joins the
    // count is back at zero for TearDown.
    for (auto& th : threads) th.join();
    EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
