#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// A font that text is shown in, as the content operators see it.
class IUsedFont {
public:
    using GlyphList = std::vector<uint32_t>;

    struct EncodedText {
        ObjectId fontObject = 0;
        std::vector<uint16_t> codes;
        bool twoByteCodes = false;
    };

    virtual ~IUsedFont() = default;
    // Glyphs for each character; false when some character has no glyph (it is still listed).
    virtual bool TranslateText(const std::string& utf8, std::vector<GlyphList>& glyphs) = 0;
    // Codes to show the glyphs with, and the font object they belong to.
    virtual Status EncodeForShowing(const std::vector<GlyphList>& glyphs, const std::string& utf8,
                                    EncodedText& encoded) = 0;
    // How far the text advances, in thousandths of the font size.
    virtual double AdvanceWidth(const std::string& utf8) const = 0;
};

} // namespace kestrel
