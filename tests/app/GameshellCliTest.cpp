#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Process.h"
#include "support/TempDir.h"

using TestSupport::BinPath;
using TestSupport::RunProgram;
using TestSupport::ShellQuote;

namespace {
// One stream of gameshell's output: the other one goes to /dev/null.
TestSupport::ProcessResult RunGameshell(const std::string& args, bool stdoutOnly) {
    const std::string drop = stdoutOnly ? " 2>/dev/null" : " >/dev/null";
    return RunProgram("/bin/sh", {"-c", ShellQuote(BinPath("gameshell")) + " " + args + drop});
}

// gameshell with these arguments, killed when it has not ended within the limit (exit code -2 then).
TestSupport::ProcessResult RunBounded(const std::vector<std::string>& args, const TestSupport::TempDir& dir,
                                      std::chrono::seconds limit = std::chrono::seconds(30)) {
    TestSupport::ChildProcess child(BinPath("gameshell"), args, (dir / "output.txt").string());
    TestSupport::ProcessResult r;
    if (!child.Started()) return r;
    const bool ended = TestSupport::PollUntil([&] { return !child.Running(); },
                                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); },
                                              std::chrono::duration_cast<std::chrono::milliseconds>(limit));
    if (!ended) child.Signal(SIGKILL);
    const int code = child.Wait();
    r.exitCode = ended ? code : -2;
    r.output = child.Output();
    return r;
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

TEST(GameshellCliTest, AMalformedNumberPrintsTheUsageAndExitsTwo) {
    TestSupport::TempDir dir;
    const std::string data = (dir / "data").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "abc"}, {"--frames", "-3"}, {"--frames", "0"}, {"--frames", "3x"}, {"--frames", ""},
        {"--frames", " 3"}, {"--frames", "+3"}, {"--frames", "99999999999999999999"}, {"--frames", "1.5"},
        {"--seconds", "1x"}, {"--seconds", "-1"}, {"--seconds", "0"}, {"--seconds", "nan"}, {"--seconds", "inf"},
        {"--seconds", "1e999"}, {"--seconds", "0x10"}, {"--seconds", ""},
        {"--screen", "12a0x720"}, {"--screen", "1280x"}, {"--screen", "x720"}, {"--screen", " 1280x720"},
        {"--screen", "+1280x720"}, {"--screen", "1280x-720"}, {"--screen", "99999999999x720"}, {"--screen", "1280x720 "},
        {"--dump-ui-frame", "abc"}, {"--dump-ui-frame", "-1"}, {"--dump-ui-frame", "0"}, {"--dump-ui-frame", "2y"},
    };
    for (auto args : cases) {
        const std::string name = args[0] + " '" + args[1] + "'";
        for (const char* more : {"--fast", "--data"}) args.push_back(more);
        args.push_back(data);
        if (args[0] != "--frames" && args[0] != "--seconds") args.insert(args.end(), {"--frames", "3"});
        auto r = RunBounded(args, dir, std::chrono::seconds(10));  // a usage error ends at once
        EXPECT_EQ(r.exitCode, 2) << name << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: gameshell"), std::string::npos) << name;
        EXPECT_NE(r.output.find("gameshell: " + args[0] + " takes"), std::string::npos) << name << "\n" << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(data)) << "a wrong command line touches nothing";
}

TEST(GameshellCliTest, WellFormedNumbersRunAndEndOnTheirOwn) {
    TestSupport::TempDir dir;
    const auto ui = dir / "ui.json";
    auto r = RunBounded({"--frames", "4", "--fast", "--data", (dir / "data").string(), "--screen", "640x480", "--dump-ui",
                         ui.string(), "--dump-ui-frame", "2"},
                        dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(ui));
    auto timed = RunBounded({"--seconds", "0.25", "--fast", "--data", (dir / "data").string()}, dir);
    EXPECT_EQ(timed.exitCode, 0) << timed.output;
}

TEST(GameshellCliTest, ADataFolderThatCannotBeMadeOrOpenedEndsTheRunWithAnError) {
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir / "plain-file", "not a folder");
    std::filesystem::create_directories(dir / "blocked");
    TestSupport::WriteFile(dir / "blocked-settings", "the settings folder is a file");
    std::filesystem::create_directories(dir / "garbled");
    TestSupport::WriteFile(dir / "garbled-settings/prefs.sqlite", std::string(4096, 'z'));
    struct Case {
        const char* name;
        std::string data;
        const char* says;
    } cases[] = {
        {"empty", "", "cannot make the data folder"},
        {"below a device", "/dev/null/x", "cannot make the data folder"},
        {"a file", (dir / "plain-file").string(), "cannot make the data folder"},
        {"settings folder is a file", (dir / "blocked").string(), "cannot open the key-value store"},
        {"store is no database", (dir / "garbled").string(), "cannot open the key-value store"},
    };
    for (const auto& c : cases) {
        auto r = RunBounded({"--frames", "3", "--fast", "--data", c.data}, dir);
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string("gameshell: ") + c.says), std::string::npos) << c.name << "\n" << r.output;
        EXPECT_EQ(r.output.find("AppFacade.StartUp"), std::string::npos) << c.name << ": the shell did not start";
    }
}
