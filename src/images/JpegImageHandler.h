#pragma once

#include "images/ImageXObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

class ObjectsContext;

// A JPEG embedded unchanged (DCTDecode); the size and colour space come from its frame header.
std::optional<ImageXObject> CreateImageXObjectFromJPGStream(ObjectsContext& objects, const uint8_t* bytes,
                                                            size_t size);

} // namespace kestrel
