// The queue's ring grows while items wrap around it; order and contents must survive that, and a
// producer on another thread must see every item arrive once, in order.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/util/ConcurrentQueue.h"
#include "support/PollUntil.h"

namespace {

std::string Item(int i) { return "item " + std::to_string(i) + std::string(32, 'x'); }  // not a short string

TEST(ConcurrentQueue, KeepsOrderWhileTheRingGrowsAndAcrossThreads) {
    Engine::ConcurrentQueue<std::string> q;
    int next = 0, expect = 0;
    // More in than out each round, so the ring grows with its head in the middle.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < round + 3; ++i) q.Enqueue(Item(next++));
        for (int i = 0; i < 2; ++i) {
            auto v = q.Dequeue();
            ASSERT_TRUE(v);
            EXPECT_EQ(*v, Item(expect++));
        }
    }
    while (auto v = q.Dequeue()) EXPECT_EQ(*v, Item(expect++));
    EXPECT_EQ(expect, next);
    EXPECT_FALSE(q.Dequeue());

    constexpr int kItems = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i) q.Enqueue(Item(i));
    });
    int got = 0;
    bool inOrder = true;
    TestSupport::PollUntil([&] { return got == kItems || !inOrder; },
                           [&] {
                               while (auto v = q.Dequeue())
                                   if (!(inOrder = *v == Item(got++))) break;
                           });
    producer.join();
    EXPECT_TRUE(inOrder) << "item " << got - 1 << " out of order";
    EXPECT_EQ(got, kItems);
    EXPECT_FALSE(q.Dequeue());
}

}  // namespace
