#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class FontFace;
class ObjectsContext;

// False when the face's embedding type forbids embedding (the font is then written without a program).
bool FaceMayBeEmbedded(const FontFace& face);

// A FontFile2 stream: a TrueType program with its length in Length1.
Status WriteTrueTypeFontFile(ObjectsContext& objects, const std::vector<uint8_t>& program, ObjectId& id);
// A FontFile3 stream: a CFF program with its Subtype (Type1C or CIDFontType0C).
Status WriteCffFontFile(ObjectsContext& objects, const std::vector<uint8_t>& program, const char* subtype,
                        ObjectId& id);

} // namespace kestrel
