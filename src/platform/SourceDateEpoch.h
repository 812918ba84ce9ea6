#pragma once

#include <cstdint>
#include <string>

namespace kestrel::platform {

// SOURCE_DATE_EPOCH, the environment variable by which reproducible builds fix "now": a decimal count
// of seconds since 1970-01-01 00:00:00 UTC, as `date +%s` prints it.
struct SourceDateEpoch {
    enum class State { Unset, Valid, Malformed };
    State state = State::Unset;
    int64_t seconds = 0;
    std::string text; // the value as found
};

// The latest second a PDF date (four-digit year) can hold: 9999-12-31 23:59:59 UTC.
constexpr int64_t kLastPdfDateSecond = 253402300799;

// Digits only (no sign, no spaces, no fraction), at most kLastPdfDateSecond; anything else,
// an empty value included, is malformed. Null is unset.
SourceDateEpoch ParseSourceDateEpoch(const char* value);
SourceDateEpoch ReadSourceDateEpoch();

} // namespace kestrel::platform
