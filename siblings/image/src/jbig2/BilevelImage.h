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
    BilevelImage() = default; // no pixels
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

    // 0 outside the image.
    int pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0;
        return row(y)[size_t(x) >> 3] >> (7 - (x & 7)) & 1;
    }
    void set(int x, int y) { row(y)[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7)); }
    // Makes pixels start..end-1 of row y black.
    void setRun(int y, int start, int end);

    // The pixels of a rectangle inside the image.
    BilevelImage crop(int x, int y, int width, int height) const;
    // Makes black every pixel that is black in `part` placed with its top-left corner at (x, y) (which
    // must lie inside this image).
    void paste(const BilevelImage& part, int x, int y);
    // Makes white every pixel that is black in `mask` placed with its top-left corner at (x, y).
    void clear(const BilevelImage& mask, int x, int y);
    bool isBlank() const;

private:
    void clearPadding(int y);
    // Applies combine(byte of this image, byte of part) over part placed at (x, y).
    template <typename Combine> void combine(const BilevelImage& part, int x, int y, Combine apply);

    int width_ = 0, height_ = 0;
    size_t stride_ = 0;
    std::vector<uint8_t> bits_;
};

} // namespace kimg
