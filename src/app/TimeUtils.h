#pragma once
// Unix-epoch conversions, the bounds of a local calendar day, a numeric date stamp and duration
// texts. A DateTime is a clock value plus a mark saying whether it reads as UTC, local or neither;
// comparisons and epoch arithmetic look at the clock value only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace HostFramework {

enum class DateTimeKind { Unspecified, Utc, Local };

struct DateTime {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;  // 100 ns

    Ticks clock{0};  // since 1970-01-01 00:00:00 of the clock, whatever zone it reads in
    DateTimeKind kind = DateTimeKind::Unspecified;

    static DateTime MinValue();  // 0001-01-01 00:00:00
    static DateTime MaxValue();  // 9999-12-31 23:59:59.9999999
    static DateTime Now();       // local clock
    static DateTime UtcNow();
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified, Ticks fraction = Ticks{0});

    int Year() const;
    int Month() const;
    int Day() const;
    DateTime ToLocalTime() const;  // an unmarked value counts as UTC
    DateTime ToUniversalTime() const;  // an unmarked value counts as local

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.clock == b.clock; }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.clock <=> b.clock; }
};

struct TimeInterval {
    DateTime begin = DateTime::MinValue();
    DateTime end = DateTime::MaxValue();
};

class TimeUtils {
public:
    static int64_t currentEpochTime();
    static int64_t ConvertDateTimeToEpochTime(const DateTime& dateTime);
    static DateTime ConvertEpochTimeToDateTime(int64_t epochTime);
    static double getTimestamp();  // milliseconds, fraction kept
    // What getTimestamp reads: the system clock, unless a test set a clock of its own.
    static inline std::function<double()> timestampClock;
    static int32_t getTimestampInSeconds();
    static int32_t GetDateStamp(const DateTime& date);
    static TimeInterval TheDay(const DateTime& dt);
    static TimeInterval Today();
    static bool IsDateTimeInTimeInterval(const TimeInterval& timeInterval, const DateTime& dateTime);
    static std::string getTimeFormat(int64_t secondsBegin, int64_t secondsEnd);
    static std::string getTimeFormatMinute(int64_t secondsBegin, int64_t secondsEnd);
};

}  // namespace HostFramework
