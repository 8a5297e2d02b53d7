#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TempDir.h"

using TestSupport::BinPath;
using TestSupport::RunProgram;

TEST(GameshellCliTest, StartUpLogLinesFollowTheEngineFilter) {
    TestSupport::TempDir dir;
    const std::string data = (dir / "data").string();
    auto verbose = RunProgram(BinPath("gameshell"), {"--frames", "5", "--fast", "--log-level", "info", "--data", data});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("AppFacade.StartUp start"), std::string::npos) << verbose.output;
    EXPECT_NE(verbose.output.find("AppFacade.StartUp end"), std::string::npos) << verbose.output;

    auto plain = RunProgram(BinPath("gameshell"), {"--frames", "5", "--fast", "--data", data});
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_NE(plain.output.find("AppFacade.StartUp start"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("AppFacade.StartUp end"), std::string::npos)
        << "the filter set while GameManager is created hides it";
}

TEST(GameshellCliTest, BadArgumentsExitWithUsage) {
    for (auto args : std::vector<std::vector<std::string>>{{"--platform", "toaster"}, {"--frames"}, {"--bogus"},
                                                           {"--frames", "3", "--seconds", "1"}}) {
        auto r = RunProgram(BinPath("gameshell"), args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.output.find("usage:"), std::string::npos);
    }
}
