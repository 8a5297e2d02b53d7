/*
 * Checks the queue that runs actions a given number of ticks after posting, and the messenger that
 * hands text messages to a sink.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/FrameQueue.h"

TEST(FrameQueue, RunsEachActionInItsFrameInPostOrder) {
    Sdk::FrameQueue q;
    std::vector<std::string> ran;
    q.Post(2, [&] { ran.push_back("a2"); });
    q.Post(1, [&] { ran.push_back("b1"); });
    q.Post(0, [&] { ran.push_back("c0"); });  // never sooner than the next frame
    q.Post(2, [&] { ran.push_back("d2"); });
    EXPECT_TRUE(ran.empty());
    q.Tick();
    // The delay of 0 is raised to 1, so c0 shares the first tick with b1 and follows it because it
    // was posted later.
    EXPECT_EQ(ran, (std::vector<std::string>{"b1", "c0"}));
    q.Tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"b1", "c0", "a2", "d2"}));
    EXPECT_EQ(q.Pending(), 0u);
}

TEST(FrameQueue, ActionPostedByAnActionWaitsForALaterFrame) {
    Sdk::FrameQueue q;
    int inner = 0;
    // The inner delay counts from the tick that posts it: posted during tick 1 with delay 1, it
    // runs in tick 2.
    q.Post(1, [&] { q.Post(1, [&] { ++inner; }); });
    q.Tick();
    EXPECT_EQ(inner, 0);
    q.Tick();
    EXPECT_EQ(inner, 1);
}

TEST(Messenger, DeliversToTheSinkOrDropsWithoutOne) {
    Sdk::Messenger m;
    // Without a sink the message is lost, not queued, so only "x" arrives below.
    m.Send("obj", "M", "dropped");
    std::vector<std::string> got;
    m.SetSink([&](const std::string& o, const std::string& method, const std::string& t) { got.push_back(o + "." + method + ":" + t); });
    m.Send("obj", "M", "x");
    EXPECT_EQ(got, (std::vector<std::string>{"obj.M:x"}));
}
