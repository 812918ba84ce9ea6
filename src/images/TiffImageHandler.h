#pragma once

#include "images/ImageXObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

class ObjectsContext;

// The first page of a TIFF as an image XObject: a single strip of Group 4, LZW or Deflate data is copied
// unchanged, anything else is decoded and written with Flate.
std::optional<ImageXObject> CreateImageXObjectFromTIFFFile(ObjectsContext& objects, const uint8_t* bytes,
                                                           size_t size, bool iccVersion4Allowed = true);

} // namespace kestrel
