#pragma once

#include "platform/SystemFonts.h"

#include <cstddef>
#include <cstdint>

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

// What the fallback fonts of a text are asked for: the family and style of the font found for the
// request (the host's bytes have no name fontconfig knows), with the request's script and pitch.
SystemFontRequest FallbackRequest(const PDFUsedFont& font, const SystemFontRequest& request);

} // namespace kestrel
