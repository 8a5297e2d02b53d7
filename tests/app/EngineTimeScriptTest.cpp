// The clock as the scripts reach it under Engine.Time.
#include "LuaHostFixture.h"

using LuaHostTest::HostFixture;

namespace {

class EngineTimeScriptTest : public HostFixture {};

TEST_F(EngineTimeScriptTest, AScaleOutsideZeroToAHundredIsAScriptErrorAndTheFramesGoOn) {
    lua->InitStart();
    rt.StepFrames(1, 0.02);
    Eval(R"(
        refused = {}
        for _, scale in ipairs({1e300, math.huge, -math.huge, 0/0, -1, 100.5}) do
            local ok, err = pcall(function() Engine.Time.timeScale = scale end)
            if not ok and tostring(err):find("timeScale must be from 0 to 100", 1, true) then
                refused[#refused + 1] = tostring(scale)
            end
        end
        kept = Engine.Time.timeScale
    )");
    EXPECT_EQ(Eval("return #refused").AsNumber(), 6) << Eval("return table.concat(refused, ' ')").AsText();
    EXPECT_EQ(Eval("return kept").AsNumber(), 1);

    const double before = rt.clock().time;
    rt.StepFrames(3, 0.02);
    EXPECT_DOUBLE_EQ(rt.clock().time, before + 0.06);

    EXPECT_EQ(Eval("Engine.Time.timeScale = 100; return Engine.Time.timeScale").AsNumber(), 100);
    EXPECT_EQ(Eval("Engine.Time.timeScale = 0; return Engine.Time.timeScale").AsNumber(), 0);
}

}  // namespace
