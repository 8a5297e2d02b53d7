#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

using namespace Engine;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct StepCounter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

class ClockTest : public ::testing::Test {
protected:
    Runtime rt;
    StepCounter* counter = SceneObject::Create("counter")->AddComponent<StepCounter>();

    // Physics steps in one frame of dt.
    int StepsIn(double dt) {
        const int before = counter->steps;
        rt.Step(dt);
        return counter->steps - before;
    }
};

}  // namespace

TEST_F(ClockTest, NoClockSettingKeepsAFrameFromEndingOrStopsPhysicsForGood) {
    struct Case {
        const char* name;
        std::function<void(Clock&)> set;
    } cases[] = {
        {"huge time scale", [](Clock& c) { c.timeScale = 1e300; }},
        {"infinite time scale", [](Clock& c) { c.timeScale = kInf; }},
        {"NaN time scale", [](Clock& c) { c.timeScale = kNaN; }},
        {"negative time scale", [](Clock& c) { c.timeScale = -50; }},
        {"zero fixed step", [](Clock& c) { c.fixedDeltaTime = 0; }},
        {"tiny fixed step", [](Clock& c) { c.fixedDeltaTime = 1e-12; }},
        {"negative fixed step", [](Clock& c) { c.fixedDeltaTime = -0.02; }},
        {"NaN fixed step", [](Clock& c) { c.fixedDeltaTime = kNaN; }},
        {"huge maximum delta", [](Clock& c) { c.maximumDeltaTime = 1e300; }},
    };
    rt.Step(0.02);  // Start; physics steps begin with the next frame
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(rt.clock());
        for (double dt : {1.0 / 60, 1e300}) EXPECT_LE(StepsIn(dt), Clock::MaxFixedStepsPerFrame);
        rt.clock() = Clock{};  // sane again: the next frame runs its one step, no backlog or poisoned sum
        EXPECT_EQ(StepsIn(0.02), 1);
        EXPECT_EQ(StepsIn(0.02), 1);
    }
}

TEST_F(ClockTest, AHostileFrameTimeMovesNoClockBackwardOrToNaN) {
    struct Case {
        const char* name;
        double dt;
        double maximumDeltaTime;
        double expected;  // the frame's unscaled delta
    } cases[] = {
        {"NaN frame", kNaN, 1.0 / 3, 0},
        {"negative frame", -5, 1.0 / 3, 0},
        {"infinite frame", kInf, 1.0 / 3, 1.0 / 3},
        {"negative maximum", 0.02, -1, 0},
        {"NaN maximum", 0.02, kNaN, 0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt.clock().maximumDeltaTime = c.maximumDeltaTime;
        const double before = rt.clock().time;
        rt.Step(c.dt);
        EXPECT_EQ(rt.clock().unscaledDeltaTime, c.expected);
        EXPECT_EQ(rt.clock().deltaTime, c.expected);
        EXPECT_EQ(rt.clock().time, before + c.expected);
        EXPECT_TRUE(std::isfinite(rt.clock().unscaledTime) && std::isfinite(rt.clock().realtimeSinceStartup));
    }
}

TEST_F(ClockTest, ATimeScaleOutsideZeroToAHundredIsRefusedAndLeavesTheScale) {
    rt.Step(0.02);  // Start
    rt.clock().SetTimeScale(0.5);
    for (double bad : {1e300, kInf, -kInf, kNaN, -0.001, 100.001}) {
        SCOPED_TRACE(std::to_string(bad));
        EXPECT_THROW(rt.clock().SetTimeScale(bad), ArgumentError);
        EXPECT_EQ(rt.clock().timeScale, 0.5);
    }
    for (double good : {0.0, 1.0, Clock::MaxTimeScale}) {
        rt.clock().SetTimeScale(good);
        EXPECT_EQ(rt.clock().timeScale, good);
    }
    // At the largest scale a frame as long as the maximum delta still runs all its steps.
    EXPECT_EQ(StepsIn(1.0 / 3), 1666);
}
