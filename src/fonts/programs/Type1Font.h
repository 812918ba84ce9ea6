#pragma once

#include "FontProgramStatus.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::fontprograms {

// A dictionary value of a Type 1 font as far as a CFF needs it: numbers (a number, boolean or array) or
// text (a string or a name).
struct Type1Value {
    std::vector<double> numbers;
    std::string text;
};

// The parts of a Type 1 font that carry over into CFF, charstrings and subroutines decrypted.
struct Type1Font {
    std::string fontName;
    std::map<std::string, Type1Value> fontDict;    // FontBBox, FontMatrix, PaintType and FontInfo entries
    std::map<std::string, Type1Value> privateDict; // blues, stems, ForceBold, LanguageGroup, lenIV, ...
    bool standardEncoding = true;
    std::vector<std::pair<uint8_t, std::string>> encoding; // code -> glyph name when not standard
    std::vector<std::vector<uint8_t>> subrs;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> charStrings;
};

// Reads a .pfb, .pfa or .t1 file.
FontProgramStatus ParseType1Font(ByteSpan file, Type1Font& font);

} // namespace kestrel::fontprograms
