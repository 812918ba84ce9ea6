#include "jbig2/BilevelImage.h"

#include "core/DibView.h"
#include "core/Error.h"
#include "core/ImageLimits.h"

#include <cstring>

namespace kimg {

BilevelImage::BilevelImage(int width, int height) : width_(width), height_(height) {
    checkImageSize(width, height);
    stride_ = (size_t(width) + 7) / 8;
    bits_.assign(stride_ * size_t(height), 0);
}

void BilevelImage::clearPadding(int y) {
    const int spare = int(stride_ * 8) - width_;
    if (spare > 0)
        row(y)[stride_ - 1] &= uint8_t(0xFF << spare);
}

BilevelImage BilevelImage::fromDib(const DibView& dib) {
    require(dib.bitCount() == 1, Status::unsupported);
    const Rgb zero = dib.colour(0), one = dib.colour(1);
    const bool invert = lumaOf(zero.red, zero.green, zero.blue) < lumaOf(one.red, one.green, one.blue);
    BilevelImage image(dib.width(), dib.height());
    for (int y = 0; y < image.height_; ++y) {
        const uint8_t* in = dib.row(y);
        uint8_t* out = image.row(y);
        for (size_t i = 0; i < image.stride_; ++i)
            out[i] = invert ? uint8_t(~in[i]) : in[i];
        image.clearPadding(y);
    }
    return image;
}

BilevelImage BilevelImage::fromRows(const uint8_t* rows, int width, int height, size_t bytesPerRow) {
    require(rows != nullptr, Status::argument);
    BilevelImage image(width, height);
    require(bytesPerRow >= image.stride_, Status::argument);
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.row(y), rows + size_t(y) * bytesPerRow, image.stride_);
        image.clearPadding(y);
    }
    return image;
}

} // namespace kimg
