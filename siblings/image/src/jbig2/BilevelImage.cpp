/*
 * Builds, cuts and merges packed 1-bit images, mostly a byte of eight pixels at a time. The
 * constructor fixes the stride and zeroes the bits; fromDib, fromRows and crop then fill the rows
 * and call clearPadding on each, because isBlank and bytewise comparison count on zero bits past
 * the width. paste and clear share combine, which shifts a part into place, and differ only in the
 * operation applied.
 */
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

// Width 13 has a stride of 2 bytes and 3 spare bits, so the last byte is masked with 0xF8.
void BilevelImage::clearPadding(int y) {
    const int spare = int(stride_ * 8) - width_;
    if (spare > 0)
        row(y)[stride_ - 1] &= uint8_t(0xFF << spare);
}

// Pixels 3 to 20 (end 21) are set as 3..7 singly, 8..15 as one byte and 16..20 singly. An empty
// range does nothing.
void BilevelImage::setRun(int y, int start, int end) {
    uint8_t* bits = row(y);
    while (start < end && (start & 7))
        set(start++, y);
    for (; start + 8 <= end; start += 8)
        bits[size_t(start) >> 3] = 0xFF;
    while (start < end)
        set(start++, y);
}

BilevelImage BilevelImage::crop(int x, int y, int width, int height) const {
    BilevelImage part(width, height);
    const size_t first = size_t(x) >> 3;
    const int shift = x & 7;
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = this->row(y + row) + first;
        const size_t available = stride_ - first; // bytes of this row from `first` on
        uint8_t* out = part.row(row);
        for (size_t i = 0; i < part.stride_; ++i) {
            // Each output byte is cut from two neighbouring input bytes: with x = 10, shift is 2,
            // so it takes the low 6 bits of one and the top 2 of the next.
            const unsigned high = in[i];
            const unsigned low = i + 1 < available ? in[i + 1] : 0;
            out[i] = uint8_t((high << 8 | low) >> (8 - shift));
        }
        part.clearPadding(row);
    }
    return part;
}

// The operation must leave its target unchanged for a zero byte, because shifting fills the places
// outside the part with zeros.
template <typename Combine>
void BilevelImage::combine(const BilevelImage& part, int x, int y, Combine apply) {
    const size_t first = size_t(x) >> 3;
    const int shift = x & 7;
    for (int row = 0; row < part.height_; ++row) {
        const uint8_t* in = part.row(row);
        uint8_t* out = this->row(y + row) + first;
        const size_t available = stride_ - first;
        for (size_t i = 0; i < part.stride_; ++i) {
            apply(out[i], uint8_t(in[i] >> shift));
            // A part that fits can spill only padding past the row's end, so that byte is dropped.
            if (shift && i + 1 < available)
                apply(out[i + 1], uint8_t(in[i] << (8 - shift)));
        }
    }
}

void BilevelImage::paste(const BilevelImage& part, int x, int y) {
    combine(part, x, y, [](uint8_t& out, uint8_t in) { out |= in; });
}

void BilevelImage::clear(const BilevelImage& mask, int x, int y) {
    combine(mask, x, y, [](uint8_t& out, uint8_t in) { out &= uint8_t(~in); });
}

bool BilevelImage::isBlank() const {
    for (uint8_t byte : bits_)
        if (byte)
            return false;
    return true;
}

BilevelImage BilevelImage::fromDib(const DibView& dib) {
    require(dib.bitCount() == 1, Status::unsupported);
    const Rgb zero = dib.colour(0), one = dib.colour(1);
    // Equal brightness keeps the bits as they are. Inverting can turn padding bits into ones,
    // which clearPadding then removes.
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
