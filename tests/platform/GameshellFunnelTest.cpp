/*
 * Runs the built gameshell program for thirty frames with a simulation file and reads back the
 * JSON lines it wrote, checking the first four funnel stages and their times. Its input, data and
 * error output all stay in one temporary folder.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/TempDir.h"

// The product writes the start-up funnel stages, in order, with their times, to the analytics file
// that its --sim file names.
TEST(GameshellFunnel, StartUpStagesReachTheAnalyticsFileInOrder) {
    TestSupport::TempDir dir;
    auto events = dir / "events.jsonl";
    TestSupport::WriteFile(dir / "sim.json", nlohmann::json{{"analytics", {{"file", events.string()}}},
                                                            {"input", {{"later", true}}}}.dump());
    // The paths are in single quotes so that the shell keeps those with spaces whole. Error output
    // goes to a file, which the assertion prints if the program exits with a non-zero status.
    std::string cmd = std::string("'") + SHELL_BIN_DIR + "/gameshell' --frames 30 --fast --sim '" +
                      (dir / "sim.json").string() + "' --data '" + (dir / "data").string() + "' 2>'" +
                      (dir / "stderr.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << TestSupport::ReadFile(dir / "stderr.txt");

    std::vector<std::string> stages;
    std::vector<long long> times;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["service"] != "firebase" || e["name"] != "hotfix") continue;
        stages.push_back(e["parameters"]["name"]);
        // The stage's time is stored as text like other parameter values, so it is converted
        // before comparing. The "time" checked next belongs to the record itself and not to the
        // stage.
        times.push_back(std::stoll(e["parameters"]["time"].get<std::string>()));
        EXPECT_FALSE(e["time"].get<std::string>().empty());
    }
    // Has to be fatal: the comparison below takes begin() + 4, which would run past the end of a
    // shorter list.
    ASSERT_GE(stages.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(stages.begin(), stages.begin() + 4),
              (std::vector<std::string>{"hotfix_main_start_start", "hotfix_appfacade_startup_start",
                                        "hotfix_appfacade_startup_end", "hotfix_main_start_end"}));
    // Equal times are allowed, since two stages can fall within the same millisecond.
    for (size_t i = 1; i < 4; ++i) EXPECT_LE(times[i - 1], times[i]);
}
