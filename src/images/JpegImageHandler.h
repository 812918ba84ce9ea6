#pragma once

#include "images/ImageXObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

class ObjectsContext;

// A JPEG embedded unchanged (DCTDecode); the size and colour space come from its frame header, and its
// ICC profile, when it has one for its components, becomes an ICCBased colour space (version 4 profiles
// only where iccVersion4Allowed).
std::optional<ImageXObject> CreateImageXObjectFromJPGStream(ObjectsContext& objects, const uint8_t* bytes,
                                                            size_t size, bool iccVersion4Allowed = true);

} // namespace kestrel
