#include "core/ImageLimits.h"

#include "core/Error.h"

namespace kimg {

void checkImageSize(int64_t width, int64_t height) {
    require(width > 0 && height > 0, Status::corrupt);
    require(width <= kMaxImageSide && height <= kMaxImageSide, Status::tooLarge);
    require(width * height <= kMaxImagePixels, Status::tooLarge);
}

} // namespace kimg
