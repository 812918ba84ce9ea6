#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fonttest {

// A one-page PDF that shows codes in one embedded font, so real PDF readers can judge a font program.
struct ProbeFont {
    enum class Kind {
        TrueTypeCid,    // Type0 + CIDFontType2, FontFile2
        CffCid,         // Type0 + CIDFontType0, FontFile3 /CIDFontType0C
        OpenTypeCid,    // Type0 + CIDFontType0, FontFile3 /OpenType
        Type1C,         // simple Type1, FontFile3 /Type1C
        OpenTypeSimple, // simple Type1, FontFile3 /OpenType
        Type1,          // simple Type1, FontFile with the three Type 1 lengths
    };
    Kind kind = Kind::TrueTypeCid;
    std::vector<uint8_t> program;
    std::vector<std::pair<uint8_t, std::string>> differences; // simple fonts: code -> glyph name
    size_t type1Lengths[3] = {0, 0, 0};
};

std::vector<uint8_t> MakeProbePdf(const ProbeFont& font, const std::vector<uint16_t>& codes);

// Page 1 rendered in grey at 72 dpi as a PGM file's bytes; empty when the reader failed or complained.
std::vector<uint8_t> RenderWithPoppler(const std::string& pdfPath);
std::vector<uint8_t> RenderWithMupdf(const std::string& pdfPath);
// True when the picture has dark pixels, so a comparison is not one of two blank pages.
bool HasInk(const std::vector<uint8_t>& pgm);

} // namespace fonttest
