#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

class BilevelImage;

// A bitmap as rows of 64-bit words for comparing shapes a word at a time: the leftmost pixel in the
// most significant bit, and a white word on either side of each row so that windows reaching past the
// edges read white.
class PackedShape {
public:
    PackedShape() = default; // no pixels
    explicit PackedShape(const BilevelImage& image);

    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels x .. x+63 of row y, pixel x in the most significant bit; white outside the shape.
    uint64_t window(int y, int x) const {
        if (y < 0 || y >= height_ || x >= width_ || x <= -64)
            return 0;
        const uint64_t* row = bits_.data() + size_t(y) * stride_ + 1; // row[-1] is the left padding
        const int word = x >> 6, shift = x & 63;                      // floor division
        return shift == 0 ? row[word] : row[word] << shift | row[word + 1] >> (64 - shift);
    }
    // Black pixels with a white pixel (or the outside) left, right, above or below.
    int edgePixels() const;

    // Shapes up to kNarrowWidth pixels wide also keep each row in one word with kNarrowMargin white
    // pixels on either side (pixel 0 in bit 63 - kNarrowMargin), so that shapes shifted against each
    // other by up to the margin compare a row in a single step.
    static constexpr int kNarrowMargin = 8, kNarrowWidth = 64 - 2 * kNarrowMargin;
    bool narrow() const { return !narrow_.empty(); }
    uint64_t narrowRow(int y) const { return y >= 0 && y < height_ ? narrow_[size_t(y)] : 0; }

private:
    int width_ = 0, height_ = 0;
    size_t stride_ = 0; // words per row, the two padding words included
    std::vector<uint64_t> bits_;
    std::vector<uint64_t> narrow_;
};

// The pixels that differ between a and b with b's top-left corner at (dx, dy) in a's frame; counting
// stops once the count exceeds limit.
int differingPixels(const PackedShape& a, const PackedShape& b, int dx, int dy, int limit);

struct Alignment {
    int dx = 0, dy = 0; // b's top-left corner in a's frame
    int differing = 0;
};

// The placement of b over a near `start` with the fewest differing pixels, found by moving one pixel at
// a time while that helps (at most `steps` moves).
Alignment alignShapes(const PackedShape& a, const PackedShape& b, Alignment start, int steps);

} // namespace kimg
