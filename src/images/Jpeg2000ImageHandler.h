#pragma once

#include "images/ImageXObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

class ObjectsContext;

// JPEG 2000 data embedded unchanged (JPXDecode); the decoder takes colour space and depth from the data,
// so only the size of the encoded bitmap is declared, and the ICC profile of a colour box as an ICCBased
// colour space (version 4 profiles only where iccVersion4Allowed).
std::optional<ImageXObject> CreateImageXObjectFromJP2Stream(ObjectsContext& objects, const uint8_t* bytes,
                                                            size_t size, int width, int height,
                                                            int components, bool iccVersion4Allowed = true);

} // namespace kestrel
