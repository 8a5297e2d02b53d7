// The time-out a POST goes out with: the caller's when above 0, else 30 seconds; a script request
// takes the larger of its two candidates, a negative connect time-out counting as 0.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "NetworkHttpFixture.h"
#include "network/NetworkManager.h"

using namespace HostFramework;

namespace {

// A real local server answers each POST while a send observer notes the time-out of the outgoing
// request, so a case can check both the reply and the value it went out with.
class PostTimeoutTest : public NetTest::HttpFixture {
protected:
    void SetUp() override {
        server.http().Post("/post", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("got:" + req.body, "text/plain");
        });
        server.Start();
        net = go->AddComponent<NetworkManager>();
        Engine::WebRequest::TestHook::ObserveSend([this](const Engine::WebRequest& r) {
            std::lock_guard lock(mutex_);
            sent_.push_back(r.timeout());
        });
    }
    // Run before each case, since the cases compare Sent() with a one-element vector: a value left
    // from an earlier case, or a second send, would fail them.
    void Forget() {
        std::lock_guard lock(mutex_);
        sent_.clear();
    }
    std::vector<int> Sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

    NetworkManager* net = nullptr;
    std::mutex mutex_;
    std::vector<int> sent_;
};

TEST_F(PostTimeoutTest, ThePostGoesOutWithTheCallersTimeoutOrTheDefault) {
    // A value of 1 is the smallest one kept; 0 and the negatives give 30, so -45 is neither passed
    // on nor turned into 45.
    struct Case {
        int timeout, expected;
    } cases[] = {{7, 7}, {1, 1}, {0, 30}, {-1, 30}, {-45, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        Forget();
        // Success is reported as 0, so an optional is needed to tell a finished request from one
        // whose callback has not run yet.
        std::optional<int32_t> code;
        std::string response;
        net->AddHttpClientEvent(server.Url("/post"), "x", "text/plain",
                                [&](int32_t k, const std::string& r, const std::string&) { code = k, response = r; },
                                std::nullopt, c.timeout);
        ASSERT_TRUE(StepUntil([&] { return code.has_value(); }));
        EXPECT_EQ(*code, 0);
        EXPECT_EQ(response, "got:x");
        EXPECT_EQ(Sent(), std::vector<int>{c.expected});
    }
}

TEST_F(PostTimeoutTest, AScriptPostTakesTheLargerCandidateWithANegativeConnectTimeoutAsZero) {
    // With -3 and 4 the larger of 0 and 4 is 4; with 0 and -5 neither candidate is above 0, so the
    // default of 30 goes out.
    struct Case {
        std::optional<int> connect, readWrite;
        int expected;
    } cases[] = {
        {std::nullopt, std::nullopt, 30}, {5, 10, 10}, {10, 5, 10}, {5, std::nullopt, 5}, {std::nullopt, 12, 12},
        {-3, std::nullopt, 30},           {-3, 4, 4},  {0, 0, 30},  {0, -5, 30},
    };
    for (const auto& c : cases) {
        nlohmann::json req = {{"url", server.Url("/post")}, {"post", "s"}, {"contentType", "text/plain"}};
        // A candidate without a value leaves its key out of the JSON, which tests a missing key
        // apart from one that holds 0.
        if (c.connect) req["connectTimeout"] = *c.connect;
        if (c.readWrite) req["readWriteTimeout"] = *c.readWrite;
        SCOPED_TRACE(req.dump());
        Forget();
        std::vector<std::string> results;
        net->AddHttpClientForLua(req.dump(), [&](const std::string& j) { results.push_back(j); });
        ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
        EXPECT_EQ(nlohmann::json::parse(results[0])["response"], "got:s");
        EXPECT_EQ(Sent(), std::vector<int>{c.expected});
    }
}

}  // namespace
