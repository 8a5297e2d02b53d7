/*
 * Checks duration texts, epoch conversions and local day bounds against fixed values. The fixture
 * pins the process time zone, so the expected local dates hold on any machine, and puts the old
 * setting back afterwards. Comparisons with the running clock allow two seconds, since the two
 * readings are taken at different moments.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/TimeUtils.h"

using namespace HostFramework;

namespace {

// Runs the test in a fixed zone, three hours east of UTC with no daylight saving.
class TimeUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied at once, because the pointer from getenv may no longer be valid after setenv.
        if (tz) saved_ = tz;
        // Kept apart from the text, so that a variable that was unset is removed again and not
        // restored as an empty one.
        hadTz_ = tz != nullptr;
        // POSIX zone strings count west of UTC as positive, so UTC-3 means local time is UTC plus
        // three hours.
        setenv("TZ", "UTC-3", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps the zone it has read, so it must read the restored variable again.
        tzset();
    }

private:
    std::string saved_;
    bool hadTz_ = false;
};

}  // namespace

TEST_F(TimeUtilsTest, DurationTexts) {
    struct Case {
        int64_t a, b;
        const char* full;
        const char* minute;
    };
    // The order of the two times does not matter: 100 and 0 give 00:01:40. Hours do not wrap at a
    // day: 90061 is 25 * 3600 + 61, so 25:01:01. The minute form drops the hours, which turns 3725
    // into 02:05.
    for (const Case& c : {Case{0, 90061, "25:01:01", "01:01"}, Case{100, 0, "00:01:40", "01:40"},
                          Case{0, 3725, "01:02:05", "02:05"}, Case{7, 7, "00:00:00", "00:00"},
                          Case{0, 360000, "100:00:00", "00:00"}}) {
        EXPECT_EQ(TimeUtils::getTimeFormat(c.a, c.b), c.full) << c.a << " " << c.b;
        EXPECT_EQ(TimeUtils::getTimeFormatMinute(c.a, c.b), c.minute) << c.a << " " << c.b;
    }
}

TEST_F(TimeUtilsTest, EpochConversionsIgnoreZones) {
    DateTime epoch = TimeUtils::ConvertEpochTimeToDateTime(0);
    EXPECT_EQ(epoch, DateTime::FromCivil(1970, 1, 1));
    EXPECT_EQ(epoch.kind, DateTimeKind::Unspecified);
    auto local = DateTime::FromCivil(2024, 3, 5, 10, 0, 0, DateTimeKind::Local, DateTime::Ticks{9999999});
    // Honouring the Local kind would take off three hours and give 1709622000. The fraction, one
    // tick short of a second, is dropped and not rounded up.
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(local), 1709632800) << "the clock value counts as UTC";
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(TimeUtils::ConvertEpochTimeToDateTime(-90)), -90);
    EXPECT_NEAR(static_cast<double>(TimeUtils::currentEpochTime()), static_cast<double>(std::time(nullptr)), 2.0);
    EXPECT_NEAR(TimeUtils::getTimestamp() / 1000.0, static_cast<double>(std::time(nullptr)), 2.0);
}

TEST_F(TimeUtilsTest, LocalDayBoundsAndDateStamp) {
    // 2024-03-05 local is 2024-03-04 21:00:00 UTC to 2024-03-05 20:59:59 UTC.
    TimeInterval day = TimeUtils::TheDay(DateTime::FromCivil(2024, 3, 5, 12, 0, 0, DateTimeKind::Local));
    EXPECT_EQ(day.begin, DateTime::FromCivil(2024, 3, 4, 21, 0, 0));
    EXPECT_EQ(day.end, DateTime::FromCivil(2024, 3, 5, 20, 59, 59));
    // The expected values above carry no kind and still compare equal, so the kind needs a check
    // of its own.
    EXPECT_EQ(day.begin.kind, DateTimeKind::Utc);

    // An unmarked value counts as UTC: 22:30 UTC is already the next local day.
    TimeInterval next = TimeUtils::TheDay(DateTime::FromCivil(2024, 3, 5, 22, 30));
    // 22:30 UTC is 01:30 on 6 March local, and that day begins at 21:00 UTC on the 5th.
    EXPECT_EQ(next.begin, DateTime::FromCivil(2024, 3, 5, 21, 0, 0));

    auto lastSecond = DateTime::FromCivil(2024, 3, 5, 20, 59, 59, DateTimeKind::Utc);
    // A tick is 100 nanoseconds, so 5000000 of them are half a second.
    auto halfPast = DateTime::FromCivil(2024, 3, 5, 20, 59, 59, DateTimeKind::Utc, DateTime::Ticks{5000000});
    EXPECT_TRUE(TimeUtils::IsDateTimeInTimeInterval(day, day.begin)) << "both ends inclusive";
    EXPECT_TRUE(TimeUtils::IsDateTimeInTimeInterval(day, lastSecond));
    EXPECT_FALSE(TimeUtils::IsDateTimeInTimeInterval(day, halfPast)) << "23:59:59.5 local is outside";

    EXPECT_EQ(TimeUtils::GetDateStamp(DateTime::FromCivil(2024, 3, 5, 0, 0, 0, DateTimeKind::Local)), 20240305);
    // 22:00 UTC is 01:00 on 6 March local; the stamp packs that date as 2024 * 10000 + 3 * 100 +
    // 6.
    EXPECT_EQ(TimeUtils::GetDateStamp(DateTime::FromCivil(2024, 3, 5, 22, 0, 0, DateTimeKind::Utc)), 20240306);

    TimeInterval all;
    EXPECT_TRUE(TimeUtils::IsDateTimeInTimeInterval(all, DateTime::UtcNow()));
    EXPECT_EQ(all.begin.Year(), 1);
    EXPECT_EQ(all.end.Year(), 9999);
    EXPECT_TRUE(TimeUtils::IsDateTimeInTimeInterval(TimeUtils::Today(), DateTime::UtcNow()));
}
