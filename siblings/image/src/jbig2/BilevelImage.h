#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

class DibView;

// A 1-bit image in JBIG2's own sense: rows top first, most significant bit first, 1 = black, the bits
// past the width always 0 (the coder compares whole rows).
class BilevelImage {
public:
    BilevelImage(int width, int height);

    // The darker colour of the DIB's table becomes 1.
    static BilevelImage fromDib(const DibView& dib);
    static BilevelImage fromRows(const uint8_t* rows, int width, int height, size_t bytesPerRow);

    int width() const { return width_; }
    int height() const { return height_; }
    size_t stride() const { return stride_; }
    uint8_t* row(int y) { return bits_.data() + size_t(y) * stride_; }
    const uint8_t* row(int y) const { return bits_.data() + size_t(y) * stride_; }
    const std::vector<uint8_t>& bits() const { return bits_; }

    // The pixels of a rectangle inside the image.
    BilevelImage crop(int x, int y, int width, int height) const;
    // Makes white every pixel that is black in `mask` placed with its top-left corner at (x, y).
    void clear(const BilevelImage& mask, int x, int y);
    bool isBlank() const;

private:
    void clearPadding(int y);

    int width_, height_;
    size_t stride_;
    std::vector<uint8_t> bits_;
};

} // namespace kimg
