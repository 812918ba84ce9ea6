#pragma once

#include "core/Bitmap.h"

namespace kimg {

// Where a decoder puts its images: told the count first, then each image in order.
class ImageSink {
public:
    virtual ~ImageSink() = default;
    virtual void imageCount(int count) = 0;
    virtual void image(Bitmap&& bitmap) = 0;
    // False once the sink has all it wants; multi-image decoders then stop early.
    virtual bool wantsMore() const = 0;
};

} // namespace kimg
