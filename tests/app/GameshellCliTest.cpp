/*
 * Runs the built gameshell binary as a child process and checks what a caller at the command line
 * sees: exit codes and printed text. Where stdout and stderr have to be told apart, the run goes
 * through /bin/sh with one of them thrown away; the other runs pass their arguments straight to
 * the program.
 */
#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TempDir.h"

using TestSupport::BinPath;
using TestSupport::RunProgram;
using TestSupport::ShellQuote;

namespace {
// One stream of gameshell's output: the other one goes to /dev/null.
TestSupport::ProcessResult RunGameshell(const std::string& args, bool stdoutOnly) {
    const std::string drop = stdoutOnly ? " 2>/dev/null" : " >/dev/null";
    // Only the binary path is quoted. args is pasted in as it stands, so the shell splits it into
    // words and would also act on special characters in it.
    return RunProgram("/bin/sh", {"-c", ShellQuote(BinPath("gameshell")) + " " + args + drop});
}
}  // namespace

TEST(GameshellCliTest, StartUpLogLinesFollowTheEngineFilter) {
    TestSupport::TempDir dir;
    const std::string data = (dir / "data").string();
    auto verbose = RunProgram(BinPath("gameshell"), {"--frames", "5", "--fast", "--log-level", "info", "--data", data});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("AppFacade.StartUp start"), std::string::npos) << verbose.output;
    EXPECT_NE(verbose.output.find("AppFacade.StartUp end"), std::string::npos) << verbose.output;

    // The same run without --log-level: the start line is still printed, the end line is not, so
    // the two lines fall on either side of the filter change.
    auto plain = RunProgram(BinPath("gameshell"), {"--frames", "5", "--fast", "--data", data});
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_NE(plain.output.find("AppFacade.StartUp start"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("AppFacade.StartUp end"), std::string::npos)
        << "the filter set while GameManager is created hides it";
}

TEST(GameshellCliTest, BadArgumentsExitWithUsage) {
    // In order: an unknown platform, a missing value, an unknown option, two limits at once, then
    // sizes with one number, a zero width and three numbers.
    for (auto args : std::vector<std::vector<std::string>>{{"--platform", "toaster"}, {"--frames"}, {"--bogus"},
                                                           {"--frames", "3", "--seconds", "1"},
                                                           {"--screen", "1280"}, {"--screen", "0x720"}, {"--screen", "1280x720x3"}}) {
        auto r = RunProgram(BinPath("gameshell"), args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.output.find("usage:"), std::string::npos);
    }
}

TEST(GameshellCliTest, HelpDescribesEveryOptionOnStdout) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        auto out = RunGameshell(flag, true);
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(RunGameshell(flag, false).output, "") << "nothing on stderr";
        // rfind with position 0 can match only at index 0, so this is a test for a prefix.
        EXPECT_EQ(out.output.rfind("usage: gameshell", 0), 0u) << out.output;
        // Only "--help" has an 'h' as its third character, so it alone is expected with "-h, " in
        // front.
        for (const char* option : {"--package DIR ", "--data DIR ", "--platform NAME ", "--language NAME ", "--frames N ",
                                   "--seconds S ", "--fast ", "--sim FILE ", "--log-level LEVEL ", "--screen WxH ", "--help "})
            EXPECT_NE(out.output.find(std::string("\n  ") + (option[2] == 'h' ? "-h, " : "") + option), std::string::npos)
                << option << " has a line of its own\n" << out.output;
        EXPECT_NE(out.output.find("key-value store lives beside the data folder, in DIR-settings"), std::string::npos);
    }
    // A wrong option keeps the short usage on stderr and nothing on stdout.
    auto wrongOut = RunGameshell("--bogus", true);
    EXPECT_EQ(wrongOut.exitCode, 2);
    EXPECT_EQ(wrongOut.output, "");
    auto wrongErr = RunGameshell("--bogus", false);
    EXPECT_EQ(wrongErr.exitCode, 2);
    EXPECT_NE(wrongErr.output.find("usage: gameshell"), std::string::npos);
    // The padding after --fast belongs to the column layout of the option list, so a short usage
    // that merely names --fast still passes.
    EXPECT_EQ(wrongErr.output.find("--fast             "), std::string::npos) << "the option list is for --help";
}
