#pragma once

#include "engine/Status.h"
#include "fonts/FontDescriptorWriter.h"
#include "fonts/FontRepresentation.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class FontFace;
class ObjectsContext;

struct SimpleFontRequest {
    std::string subtype; // "TrueType" or "Type1"
    // Codes whose glyph is not the one WinAnsiEncoding names; empty writes the plain encoding name.
    std::vector<std::pair<uint16_t, std::string>> differences;
    FontDescriptorRequest descriptor; // its fontName is the BaseFont too
};

// Writes a one-byte font under the representation's object number: the font dictionary with
// FirstChar, LastChar and Widths, its ToUnicode map and its descriptor.
Status WriteSimpleFont(ObjectsContext& objects, const FontFace& face,
                       const FontRepresentation& representation, const SimpleFontRequest& request);

} // namespace kestrel
