#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// A date as PDF keeps it; fields are -1 when not set.
struct DocumentDate {
    enum class UTCRelation { Later, Earlier, Equal, Undefined };

    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    UTCRelation relation = UTCRelation::Undefined;
    int hourOffset = -1, minuteOffset = -1;

    bool IsSet() const { return year >= 0; }
    // The current local time with its offset from UTC.
    static DocumentDate Now();
    // A time given as seconds since 1970-01-01 00:00:00 UTC, in UTC ("Z").
    static DocumentDate AtEpochSeconds(int64_t seconds);
    // Reads "D:YYYYMMDDHHmmSS+HH'mm'" at its fixed places; an unset date without the "D:" prefix.
    static DocumentDate FromPdfString(const std::string& text);
    // "D:..." up to the last field that is set, then the zone; empty when not set.
    std::string ToPdfString() const;
    // ISO 8601 for XMP: only the fields that are set, "Z" for UTC.
    std::string ToXmpString() const;
};

} // namespace kestrel
