#pragma once

#include <optional>
#include <string>

namespace kestrel {

class FontFace;

// What a font descriptor says about a face; lengths in thousandths of the em.
struct FontDescriptorValues {
    std::string familyName;
    int stretchClass = 5; // 1 ultra-condensed .. 9 ultra-expanded
    int weight = 400;
    long bbox[4] = {0, 0, 0, 0};
    double italicAngle = 0;
    long ascent = 0, descent = 0;
    std::optional<long> capHeight, xHeight;
    long stemV = 0;
    bool fixedPitch = false;
    bool serif = true;
};

// Reads the values from the face's OS/2, PCLT and post tables, falling back to its style name and glyphs.
FontDescriptorValues ReadFontDescriptorValues(const FontFace& face);
// The PDF name of a width class 1..9 (other values are treated as normal).
const char* StretchName(int stretchClass);

} // namespace kestrel
