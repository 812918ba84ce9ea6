/*
 * Throws for sizes without pixels or over the limits.
 */
#include "core/ImageLimits.h"

#include "core/Error.h"

#include <string>

namespace kimg {

void checkImageSize(int64_t width, int64_t height) {
    require(width > 0 && height > 0, Status::corrupt, "the image has no pixels");
    // The sides are tested first, so the product cannot overflow 64 bits.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        fail(Status::tooLarge, std::to_string(width) + " x " + std::to_string(height) +
                                   " pixels, over the pixel limit (65535 a side, 2^28 in all)");
}

} // namespace kimg
