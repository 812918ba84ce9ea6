/*
 * Turns a Unix time into calendar fields, in the machine's zone or in UTC; both ways end in
 * FromCalendar.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace kestrel::platform {

namespace {

// std::tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
// An offset of 19800 seconds becomes 330 minutes.
LocalTime FromCalendar(const std::tm& calendar, long offsetSeconds) {
    return LocalTime{calendar.tm_year + 1900,
                     calendar.tm_mon + 1,
                     calendar.tm_mday,
                     calendar.tm_hour,
                     calendar.tm_min,
                     calendar.tm_sec,
                     static_cast<int>(offsetSeconds / 60)};
}

} // namespace

LocalTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FromCalendar(local, local.tm_gmtoff);
}

LocalTime UtcTime(int64_t secondsSinceEpoch) {
    const std::time_t when = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&when, &utc);
    return FromCalendar(utc, 0);
}

} // namespace kestrel::platform
