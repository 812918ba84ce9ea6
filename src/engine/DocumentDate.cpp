/*
 * Converts dates between calendar time, the PDF date string and the ISO 8601 form used in XMP.
 * Clock and epoch times go through one helper that splits the signed UTC offset into a relation
 * and two positive numbers. Parsing reads each field at its fixed place and leaves -1 where
 * nothing usable is found, and both writers depend on that marker to decide what to put out. A
 * date without a year counts as unset and is written as an empty string.
 */
#include "engine/DocumentDate.h"

#include "platform/LocalTime.h"

#include <cstdio>
#include <cstdlib>

namespace kestrel {

namespace {

// The decimal number in text[place, place + width), or -1 when it holds anything but digits.
int FieldAt(const std::string& text, size_t place, size_t width) {
    // substr throws when the start lies beyond the end of the text, so such places are answered
    // here.
    if (place >= text.size())
        return -1;
    // A field cut off by the end of the text is read from the digits that are left: in "D:2024051"
    // the month is 5 and the day is 1.
    const std::string field = text.substr(place, width);
    // atoi alone would accept signs, blanks and trailing letters, so the digits are checked first.
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(field.c_str());
}

// Pads but does not cut: 5 becomes "05", while a value above 99 keeps all its digits.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

DocumentDate FromCalendar(const platform::LocalTime& time) {
    DocumentDate date;
    date.year = time.year;
    date.month = time.month;
    date.day = time.day;
    date.hour = time.hour;
    date.minute = time.minute;
    date.second = time.second;
    const int offset = time.utcOffsetMinutes;
    using UTCRelation = DocumentDate::UTCRelation;
    // The sign goes into the relation and the amount into the offsets: -210 minutes becomes
    // Earlier, 3 hours and 30 minutes.
    date.relation = offset > 0 ? UTCRelation::Later : offset < 0 ? UTCRelation::Earlier : UTCRelation::Equal;
    date.hourOffset = std::abs(offset) / 60;
    date.minuteOffset = std::abs(offset) % 60;
    return date;
}

} // namespace

DocumentDate DocumentDate::Now() {
    return FromCalendar(platform::Now());
}

DocumentDate DocumentDate::AtEpochSeconds(int64_t seconds) {
    return FromCalendar(platform::UtcTime(seconds));
}

// For "D:20240305142530+05'30'" the sign is at place 16, the offset hours at 17 and the offset
// minutes at 20, past the apostrophe at 19.
DocumentDate DocumentDate::FromPdfString(const std::string& text) {
    DocumentDate date;
    if (text.compare(0, 2, "D:") != 0)
        return date;
    const size_t length = text.size();
    date.year = FieldAt(text, 2, 4);
    // Each length test asks only for the first character of its field, and FieldAt deals with a
    // missing second one.
    if (length >= 7)
        date.month = FieldAt(text, 6, 2);
    if (length >= 9)
        date.day = FieldAt(text, 8, 2);
    if (length >= 11)
        date.hour = FieldAt(text, 10, 2);
    if (length >= 13)
        date.minute = FieldAt(text, 12, 2);
    if (length >= 15)
        date.second = FieldAt(text, 14, 2);
    if (length > 16) {
        const char zone = text[16];
        if (zone == 'Z') {
            date.relation = UTCRelation::Equal;
        } else if (zone == '+' || zone == '-') {
            date.relation = zone == '+' ? UTCRelation::Later : UTCRelation::Earlier;
            if (length >= 18)
                date.hourOffset = FieldAt(text, 17, 2);
            if (length > 20)
                date.minuteOffset = FieldAt(text, 20, 2);
        }
    }
    return date;
}

// Fields have no separators, so a gap before the last set field must be filled to keep the later
// ones in place. With year 2024, month 3, hour 14 and no day, last is 2 and the result starts
// "D:2024030114".
std::string DocumentDate::ToPdfString() const {
    if (!IsSet())
        return {};
    char year4[16];
    std::snprintf(year4, sizeof year4, "%04d", year % 10000);
    std::string text = std::string("D:") + year4;
    const int fields[5] = {month, day, hour, minute, second};
    // Months and days start at 1, so their filler is 1 and not 0.
    const int fillers[5] = {1, 1, 0, 0, 0};
    int last = -1;
    for (int i = 0; i < 5; ++i)
        if (fields[i] >= 0)
            last = i;
    for (int i = 0; i <= last; ++i)
        text += TwoDigits(fields[i] >= 0 ? fields[i] : fillers[i]);
    if (relation == UTCRelation::Equal) {
        text += "Z";
    } else if (relation != UTCRelation::Undefined) {
        text += relation == UTCRelation::Later ? "+" : "-";
        text += TwoDigits(hourOffset >= 0 ? hourOffset : 0) + "'" +
                TwoDigits(minuteOffset >= 0 ? minuteOffset : 0) + "'";
    }
    return text;
}

// Stops at the first missing date field instead of filling gaps as ToPdfString does: year 2024 and
// month 3 without a day give "2024-03" even when an hour is set. A full date reads like
// "2024-03-05T14:25:30+05:30".
std::string DocumentDate::ToXmpString() const {
    if (!IsSet())
        return {};
    char year4[16];
    std::snprintf(year4, sizeof year4, "%04d", year % 10000);
    std::string text = year4;
    if (month < 0)
        return text;
    text += "-" + TwoDigits(month);
    if (day < 0)
        return text;
    text += "-" + TwoDigits(day);
    // ISO 8601 allows no time without hours and minutes, and a time needs its zone.
    if (hour < 0 || minute < 0)
        return text;
    text += "T" + TwoDigits(hour) + ":" + TwoDigits(minute);
    if (second >= 0)
        text += ":" + TwoDigits(second);
    if (relation == UTCRelation::Equal)
        text += "Z";
    else if (relation != UTCRelation::Undefined)
        text += std::string(relation == UTCRelation::Later ? "+" : "-") +
                TwoDigits(hourOffset >= 0 ? hourOffset : 0) + ":" +
                TwoDigits(minuteOffset >= 0 ? minuteOffset : 0);
    return text;
}

} // namespace kestrel
