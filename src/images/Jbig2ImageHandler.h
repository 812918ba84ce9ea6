#pragma once

#include "images/ImageXObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

class ObjectsContext;

// JBIG2 data without global segments embedded unchanged (JBIG2Decode). As an image mask it is a stencil
// painted in the current fill colour; otherwise an ordinary grey image. id 0 takes a new object number.
std::optional<ImageXObject> CreateAndWriteImageXObjectFromJBig2Information(ObjectsContext& objects,
                                                                           const uint8_t* bytes, size_t size,
                                                                           ObjectId id, double width,
                                                                           double height, bool imageMask);

} // namespace kestrel
