#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::winansi {

// The one-byte code of a code point in the WinAnsi encoding that simple TrueType fonts are shown
// through. Codes 24 to 31, 127 to 160 (apart from the mapped punctuation) and 178 are left out.
std::optional<uint8_t> CodeFor(char32_t codePoint);
// The glyph name WinAnsiEncoding gives a code; empty for a code it leaves unnamed.
const char* GlyphNameOf(uint8_t code);
// Whether a code point belongs to the Latin character set that makes a font non-symbolic.
bool InStandardLatinSet(char32_t codePoint);

} // namespace kestrel::winansi
