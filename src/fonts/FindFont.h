#pragma once

#include "platform/SystemFonts.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kestrel {

class PDFUsedFont;
class UsedFontsRepository;

// What a text item or watermark asks for: a face name and style, and perhaps the font's bytes. Bytes,
// when given, are the host's and must stay valid until the writer is released.
struct FontRequest : SystemFontRequest {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
};

// The font for a request: the one cached (or registered) under the name, else one made from the bytes,
// else the system font that answers the name and style. Null when none can be had; text items then fail
// with PDF_ERR_FONT.
PDFUsedFont* FindFont(UsedFontsRepository& fonts, const FontRequest& request);

// The font to draw a character a text's font lacks; null when no installed face has it.
using FallbackFinder = std::function<PDFUsedFont*(char32_t)>;

// The fallback fonts of a text in `font`, found for `request`: installed faces asked for by the family
// and style of the font itself (the host's bytes have no name fontconfig knows), with the request's
// script and pitch. The repository must outlive the finder.
FallbackFinder FallbackFinderFor(UsedFontsRepository& fonts, const PDFUsedFont& font,
                                 const SystemFontRequest& request);

} // namespace kestrel
