#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "sdk/EventRecord.h"
#include "support/TempDir.h"

namespace {

class EventRecordTest : public ::testing::Test {
protected:

    // Parsing throws on a malformed line, which fails the calling test, while a file that cannot
    // be opened gives an empty list.
    static std::vector<nlohmann::ordered_json> ReadLines(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::vector<nlohmann::ordered_json> out;
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }

    TestSupport::TempDir temp_;
    // Refers to what temp_ hands out, so temp_ must stay declared above it: members are
    // constructed in declaration order.
    const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(EventRecordTest, WritesOneObjectPerEventInRecordingOrder) {
    auto path = dir_ / "events.jsonl";
    {
        Sdk::EventRecord r;
        r.SetFile(path.string());
        r.Record("firebase", "hotfix", {{"name", "hotfix_main_start_start"}, {"time", "0"}});
        for (int i = 0; i < 200; ++i) r.Record("appsflyer", "e" + std::to_string(i), {});
        r.Record("facebook", "bad", {{"k", std::string("\xff\xfe", 2)}});
        EXPECT_EQ(r.Events().size(), 202u);
        EXPECT_EQ(r.Events("firebase").size(), 1u);
    }  // destruction writes what is still pending
    auto lines = ReadLines(path);
    // One firebase event, 200 from the loop and one from facebook make 202, so the loop's events
    // sit at indices 1 to 200.
    ASSERT_EQ(lines.size(), 202u);
    EXPECT_EQ(lines[0]["service"], "firebase");
    EXPECT_EQ(lines[0]["name"], "hotfix");
    EXPECT_EQ(lines[0]["parameters"].dump(), R"({"name":"hotfix_main_start_start","time":"0"})");
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 24u);  // 2026-01-01T00:00:00.000Z
    EXPECT_EQ(lines[0]["time"].get<std::string>().back(), 'Z');
    for (int i = 0; i < 200; ++i) ASSERT_EQ(lines[1 + i]["name"], "e" + std::to_string(i));
    EXPECT_EQ(lines[201]["service"], "facebook");  // broken UTF-8 is replaced, not lost
}

TEST_F(EventRecordTest, NewFileStartsEmptyAndMemoryOnlyWritesNothing) {
    auto path = dir_ / "events.jsonl";
    std::ofstream(path) << "old line\n";
    Sdk::EventRecord r;
    // Recorded while no file is set, so it stays in memory and is not written later.
    r.Record("firebase", "before", {});
    r.SetFile(path.string());
    r.Record("firebase", "after", {});
    r.Flush();
    auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "after");
    // An empty path switches writing off but leaves the existing file as it is.
    r.SetFile("");
    r.Record("firebase", "memory", {});
    r.Flush();
    EXPECT_EQ(ReadLines(path).size(), 1u);
    EXPECT_EQ(r.Events().size(), 3u);
}

TEST_F(EventRecordTest, UnwritableFileIsLoggedAndEventsStayInMemory) {
    Engine::LogCapture log;
    Sdk::EventRecord r;
    r.SetFile((dir_ / "no-such-folder" / "x.jsonl").string());
    r.Record("firebase", "e", {});
    EXPECT_TRUE(log.Contains("analytics record: cannot open"));
    EXPECT_EQ(r.Events().size(), 1u);
}

}  // namespace
