#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

using namespace Engine;

namespace {

using Calls = std::vector<std::string>;

// Pumps change the list while it runs: one removed stops at once without costing another its
// turn, one added runs in the same frame.
TEST(FramePumps, ChangesWhileThePumpsRunKeepEveryOtherPumpsTurn) {
    Runtime rt;
    Calls ran;
    int a = 0, c = 0;
    bool added = false;
    a = rt.AddFramePump([&] {
        ran.push_back("a");
        rt.RemoveFramePump(a);  // itself, while it runs
        rt.RemoveFramePump(c);  // one not yet run
    });
    rt.AddFramePump([&] {
        ran.push_back("b");
        if (!added) rt.AddFramePump([&] { ran.push_back("d"); });
        added = true;
    });
    c = rt.AddFramePump([&] { ran.push_back("c"); });

    rt.Step(1.0 / 60);
    EXPECT_EQ(ran, (Calls{"a", "b", "d"}));
    rt.Step(1.0 / 60);
    EXPECT_EQ(ran, (Calls{"a", "b", "d", "b", "d"}));
}

}  // namespace
