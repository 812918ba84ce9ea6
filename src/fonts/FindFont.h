#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

class PDFUsedFont;
class UsedFontsRepository;

// What a text item, watermark or annotation asks for. Bytes, when given, are the host's and must stay
// valid until the writer is released.
struct FontRequest {
    std::string name;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    bool bold = false;
    bool italic = false;
    int charSet = 1;        // Windows character-set number; picks a face that covers the script
    int pitchAndFamily = 0; // Windows pitch and family; fixed pitch asks for a monospaced face
};

// The font for a request: the one cached (or registered) under the name, else one made from the bytes,
// else the system font that answers the name and style. Null when none can be had; text items then fail
// with PDF_ERR_FONT.
PDFUsedFont* FindFont(UsedFontsRepository& fonts, const FontRequest& request);

} // namespace kestrel
