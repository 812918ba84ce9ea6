#pragma once

#include <cstdint>

namespace kestrel::fontprograms {

// The strings every CFF font knows by SID without listing them in its String INDEX.
constexpr uint16_t kCffStandardStringCount = 391;

const char* CffStandardString(uint16_t sid);
// The SID of a standard string, or -1.
int FindCffStandardString(const char* name);
// The glyph name StandardEncoding gives a code (used by accented-character composition), or null.
const char* StandardEncodingGlyphName(uint8_t code);

} // namespace kestrel::fontprograms
