#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "platform/EventParamText.h"
#include "platform/FunnelClock.h"

using HostFramework::EventParamText;
using HostFramework::FunnelClock;

TEST(FunnelClock, WholeMillisecondsRoundedUpFromTheRestart) {
    auto t = FunnelClock::Clock::time_point{} + std::chrono::hours(1);
    FunnelClock clock([&] { return t; });
    struct Case {
        std::chrono::nanoseconds after;
        int32_t ms;
    } cases[] = {{std::chrono::nanoseconds(0), 0},     {std::chrono::microseconds(200), 1},
                 {std::chrono::milliseconds(1), 1},    {std::chrono::microseconds(1001), 2},
                 {std::chrono::milliseconds(1500), 1500}};
    auto start = t;
    // The clock counts from its construction until the first Reset. A started millisecond counts
    // as a whole one: 1000 µs gives 1, 1001 µs gives 2.
    for (const auto& c : cases) {
        t = start + c.after;
        EXPECT_EQ(clock.ElapsedMs(), c.ms) << c.after.count();
    }
    // Time stands 1500 ms after the start here, so a reading of 0 shows that Reset moved the
    // starting point.
    clock.Reset();
    EXPECT_EQ(clock.ElapsedMs(), 0);
}

TEST(EventParamText, FunnelTextIsIndentedWithNameThenTime) {
    EXPECT_EQ(EventParamText::Funnel("name", "hotfix_main_start_start", 12),
              "{\n  \"name\": \"hotfix_main_start_start\",\n  \"time\": 12\n}");
    // When the name key is itself "time", the elapsed time replaces the text, leaving a single
    // member.
    EXPECT_EQ(EventParamText::Funnel("time", "ignored", 7), "{\n  \"time\": 7\n}");
    EXPECT_FALSE(EventParamText::Funnel(std::nullopt, "x", 1));
}

TEST(EventParamText, PropertiesBecomeTextParametersInOrder) {
    struct Case {
        const char* json;
        Sdk::EventParams params;
    } cases[] = {
        {"", {}},
        {R"({"level": 5, "mode": "easy"})", {{"level", "5"}, {"mode", "easy"}}},
        {R"({"z": true, "a": null, "o": {"k": [1, 2]}, "f": 1.5})", {{"z", "true"}, {"a", "null"}, {"o", R"({"k":[1,2]})"}, {"f", "1.5"}}},
        {"{\n  \"name\": \"s\",\n  \"time\": 3\n}", {{"name", "s"}, {"time", "3"}}},
    };
    // Nested values become compact JSON text and null becomes the word "null". An empty text is
    // valid and gives no parameters, unlike a missing one, which throws.
    for (const auto& c : cases) EXPECT_EQ(EventParamText::Parse(std::string(c.json)), c.params) << c.json;
    for (const char* bad : {"[1]", "\"text\"", "{", "5"})
        EXPECT_THROW(EventParamText::Parse(std::string(bad)), Engine::ArgumentError) << bad;
    EXPECT_THROW(EventParamText::Parse(std::nullopt), Engine::ArgumentError);
}

TEST(EventParamText, PurchaseReadsPriceAndCurrencyAndKeepsTheRest) {
    auto p = EventParamText::ParsePurchase(R"({"sku": "gem", "price": 4.99, "currency": "EUR", "qty": 2})");
    EXPECT_FLOAT_EQ(p.price, 4.99f);
    EXPECT_EQ(p.currency, "EUR");
    EXPECT_EQ(p.params, (Sdk::EventParams{{"sku", "gem"}, {"qty", "2"}}));
    // A price given as numeric text is accepted as well; "cheap" below is not.
    EXPECT_FLOAT_EQ(EventParamText::ParsePurchase(R"({"price": "0.5", "currency": "USD"})").price, 0.5f);
    for (const char* bad : {R"({"currency": "USD"})", R"({"price": 1})", R"({"price": "cheap", "currency": "USD"})",
                            R"({"price": [1], "currency": "USD"})", "", "[]"})
        EXPECT_THROW(EventParamText::ParsePurchase(bad), Engine::ArgumentError) << bad;
}
