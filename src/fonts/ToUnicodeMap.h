#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"
#include "fonts/FontRepresentation.h"

#include <string>

namespace kestrel {

class ObjectsContext;

// The CMap text that maps a font's codes back to the characters they stand for (glyph 0 has no entry).
std::string ToUnicodeMapText(const FontRepresentation& representation, bool twoByteCodes);
// Writes it as the stream object `id`.
Status WriteToUnicodeMap(ObjectsContext& objects, ObjectId id, const FontRepresentation& representation,
                         bool twoByteCodes);

} // namespace kestrel
