#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"
#include "fonts/FontRepresentation.h"

#include <string>

namespace kestrel {

class FontFace;
class ObjectsContext;

struct FontDescriptorRequest {
    std::string fontName;
    ObjectId cidSet = 0;     // composite fonts
    std::string fontFileKey; // "FontFile2" or "FontFile3"
    ObjectId fontFile = 0;   // 0: no program was embedded
    std::string charSet;     // simple CFF fonts: "/name/name..."
};

// Whether every character shown through the font is in the standard Latin set.
bool IsNonSymbolic(const FontRepresentation& representation);
// Writes the font descriptor object `id`.
Status WriteFontDescriptor(ObjectsContext& objects, ObjectId id, const FontFace& face,
                           const FontRepresentation& representation, const FontDescriptorRequest& request);

} // namespace kestrel
