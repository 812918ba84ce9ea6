#pragma once

#include <cstdint>

namespace kestrel::platform {

// A calendar time and its offset from UTC in whole minutes (positive: ahead of UTC).
struct LocalTime {
    int year, month, day, hour, minute, second;
    int utcOffsetMinutes;
};

// The current local time.
LocalTime Now();
// The UTC calendar time of a count of seconds since 1970-01-01 00:00:00 UTC (offset 0).
LocalTime UtcTime(int64_t secondsSinceEpoch);

} // namespace kestrel::platform
