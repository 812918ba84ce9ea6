/*
 * Small helpers shared by the font code: a conversion from double to a 32-bit integer, and the
 * text for each status.
 */
#include "FontProgramStatus.h"

#include <cstdint>

namespace kestrel::fontprograms {

int32_t ClampToInt32(double value) {
    // Only NaN differs from itself. It would fail both range tests below and reach the cast.
    if (!(value == value)) {
        return 0;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

const char* DescribeStatus(FontProgramStatus status) {
    switch (status) {
    case FontProgramStatus::Ok:
        return "ok";
    case FontProgramStatus::Truncated:
        return "font data is truncated";
    case FontProgramStatus::Malformed:
        return "font data is malformed";
    case FontProgramStatus::WrongFormat:
        return "font is not of the expected format";
    case FontProgramStatus::InvalidRequest:
        return "request does not fit the font";
    case FontProgramStatus::ResourceExceeded:
        return "font exceeds the supported limits";
    }
    // Reached only by a value that is no enumerator.
    return "unknown status";
}

} // namespace kestrel::fontprograms
