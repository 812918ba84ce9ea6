#pragma once

namespace kestrel::platform {

// The current local calendar time and its offset from UTC in whole minutes (positive: ahead of UTC).
struct LocalTime {
    int year, month, day, hour, minute, second;
    int utcOffsetMinutes;
};

LocalTime Now();

} // namespace kestrel::platform
