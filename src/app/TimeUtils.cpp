/*
 * Does calendar and epoch arithmetic on DateTime, whose clock is a count of 100 ns ticks. Calendar
 * fields are read straight from that count with no zone lookup; the zone enters only through
 * ToLocalTime and ToUniversalTime, which shift the clock and change its mark together. The date
 * stamp and the day bounds are built on those two conversions, while the duration texts work on
 * plain seconds.
 */
#include "app/TimeUtils.h"

#include <cstdio>
#include <ctime>

namespace HostFramework {

namespace {

using namespace std::chrono;
using Ticks = DateTime::Ticks;

// Flooring, not truncating, keeps instants before 1970 on the right day: a clock of -1 tick falls
// on 1969-12-31.
year_month_day CivilDate(Ticks clock) { return year_month_day{floor<days>(sys_time<Ticks>(clock))}; }

// Offset of local time from UTC at the UTC instant `utcSeconds`.
int64_t LocalOffsetAt(int64_t utcSeconds) {
    std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Seconds east of UTC, daylight saving included: 3600 where local time is one hour ahead.
    return tm.tm_gmtoff;
}

// The UTC instant of a local wall-clock reading (ambiguous and skipped readings as mktime settles them).
int64_t LocalToUtcSeconds(int64_t localSeconds) {
    // Flooring to the day keeps the time of day non-negative: -1 s splits into the day before the
    // epoch and 23:59:59.
    auto dp = floor<days>(sys_seconds(seconds(localSeconds)));
    year_month_day ymd{dp};
    hh_mm_ss hms{seconds(localSeconds) - dp.time_since_epoch()};
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, hence the two shifts.
    tm.tm_year = int(ymd.year()) - 1900;
    tm.tm_mon = int(unsigned(ymd.month())) - 1;
    tm.tm_mday = int(unsigned(ymd.day()));
    tm.tm_hour = int(hms.hours().count());
    tm.tm_min = int(hms.minutes().count());
    tm.tm_sec = int(hms.seconds().count());
    // A negative value makes mktime work out from the zone rules whether daylight saving applies.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

DateTime DateTime::MinValue() { return FromCivil(1, 1, 1); }
DateTime DateTime::MaxValue() { return FromCivil(9999, 12, 31, 23, 59, 59, DateTimeKind::Unspecified, Ticks{9999999}); }

DateTime DateTime::UtcNow() {
    return DateTime{duration_cast<Ticks>(system_clock::now().time_since_epoch()), DateTimeKind::Utc};
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind,
                             Ticks fraction) {
    sys_days d{std::chrono::year(year) / month / day};
    Ticks clock = duration_cast<Ticks>(d.time_since_epoch() + hours(hour) + minutes(minute) + seconds(second)) + fraction;
    return DateTime{clock, kind};
}

int DateTime::Year() const { return int(CivilDate(clock).year()); }
int DateTime::Month() const { return int(unsigned(CivilDate(clock).month())); }
int DateTime::Day() const { return int(unsigned(CivilDate(clock).day())); }

DateTime DateTime::ToLocalTime() const {
    if (kind == DateTimeKind::Local) return *this;
    // The offset is looked up by whole second but added to the full clock, so the fraction
    // survives.
    int64_t s = floor<seconds>(clock).count();
    return DateTime{clock + seconds(LocalOffsetAt(s)), DateTimeKind::Local};
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == DateTimeKind::Utc) return *this;
    auto whole = floor<seconds>(clock);
    int64_t utc = LocalToUtcSeconds(whole.count());
    // mktime handles whole seconds only, so the fraction is split off before the conversion and
    // added back here.
    return DateTime{duration_cast<Ticks>(seconds(utc)) + (clock - whole), DateTimeKind::Utc};
}

int64_t TimeUtils::currentEpochTime() {
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t TimeUtils::ConvertDateTimeToEpochTime(const DateTime& dateTime) {
    return duration_cast<seconds>(dateTime.clock).count();  // truncates toward zero
}

DateTime TimeUtils::ConvertEpochTimeToDateTime(int64_t epochTime) {
    // With no mark, ToLocalTime will read this value as UTC but ToUniversalTime will read it as
    // local.
    return DateTime{duration_cast<Ticks>(seconds(epochTime)), DateTimeKind::Unspecified};
}

double TimeUtils::getTimestamp() {
    if (timestampClock) return timestampClock();
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

int32_t TimeUtils::getTimestampInSeconds() { return static_cast<int32_t>(currentEpochTime()); }

int32_t TimeUtils::GetDateStamp(const DateTime& date) {
    DateTime local = date.ToLocalTime();
    // Decimal fields keep stamps in date order: 7 March 2024 gives 20240307.
    return local.Year() * 10000 + local.Month() * 100 + local.Day();
}

TimeInterval TimeUtils::TheDay(const DateTime& dt) {
    DateTime local = dt.ToLocalTime();
    DateTime begin = DateTime::FromCivil(local.Year(), local.Month(), local.Day(), 0, 0, 0, DateTimeKind::Local);
    DateTime end = DateTime::FromCivil(local.Year(), local.Month(), local.Day(), 23, 59, 59, DateTimeKind::Local);
    // Each bound is converted with its own offset, so the interval follows the real length of a
    // day on which the clocks change.
    return TimeInterval{begin.ToUniversalTime(), end.ToUniversalTime()};
}

TimeInterval TimeUtils::Today() { return TheDay(DateTime::Now()); }

bool TimeUtils::IsDateTimeInTimeInterval(const TimeInterval& timeInterval, const DateTime& dateTime) {
    return timeInterval.begin <= dateTime && dateTime <= timeInterval.end;
}

std::string TimeUtils::getTimeFormat(int64_t secondsBegin, int64_t secondsEnd) {
    // The absolute difference, so the order of the two arguments does not matter.
    int64_t d = secondsEnd > secondsBegin ? secondsEnd - secondsBegin : secondsBegin - secondsEnd;
    char buf[48];
    // Hours are not wrapped at a day: 90061 s gives 25:01:01.
    std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", static_cast<long long>(d / 3600), int(d / 60 % 60), int(d % 60));
    return buf;
}

std::string TimeUtils::getTimeFormatMinute(int64_t secondsBegin, int64_t secondsEnd) {
    int64_t d = secondsEnd > secondsBegin ? secondsEnd - secondsBegin : secondsBegin - secondsEnd;
    char buf[16];
    // Whole hours are left out of this form: 3725 s gives 02:05.
    std::snprintf(buf, sizeof buf, "%02d:%02d", int(d / 60 % 60), int(d % 60));
    return buf;
}

}  // namespace HostFramework
