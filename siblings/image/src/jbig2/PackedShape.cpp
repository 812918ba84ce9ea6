/*
 * Packs bitmaps into 64-bit rows and compares them by XOR and bit count. differingPixels() scores
 * one offset and alignShapes() walks from offset to offset, passing its best score as the limit so
 * that losing offsets stop early. Shapes narrow enough for one word per row take a shorter path.
 */
#include "jbig2/PackedShape.h"

#include "jbig2/BilevelImage.h"

#include <algorithm>

namespace kimg {
namespace {

// Without a popcount instruction in the baseline instruction set the builtin is a library call; this
// is a handful of inline operations.
int countBits(uint64_t v) {
    // Sums bits in pairs, then fours, then bytes; the multiplication gathers the byte sums in the
    // top byte.
    v -= v >> 1 & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + (v >> 2 & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int(v * 0x0101010101010101u >> 56);
}

} // namespace

PackedShape::PackedShape(const BilevelImage& image)
    : width_(image.width()), height_(image.height()), stride_((size_t(image.width()) + 63) / 64 + 2) {
    bits_.assign(stride_ * size_t(height_), 0);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* in = image.row(y);
        uint64_t* out = bits_.data() + size_t(y) * stride_ + 1;
        // Byte 9 goes to word 1, shifted by 48. Bits past the width are copied as well, so they
        // must be white in the image.
        for (size_t i = 0; i < image.stride(); ++i)
            out[i / 8] |= uint64_t(in[i]) << (56 - 8 * (i % 8));
    }
    if (width_ <= kNarrowWidth) {
        narrow_.resize(size_t(height_));
        for (int y = 0; y < height_; ++y)
            narrow_[size_t(y)] = window(y, -kNarrowMargin);
    }
}

int PackedShape::edgePixels() const {
    int count = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; x += 64) {
            const uint64_t pixels = window(y, x);
            // Shifted windows line up each pixel's four neighbours; a pixel black in all five
            // words is not an edge.
            const uint64_t inner =
                pixels & window(y, x - 1) & window(y, x + 1) & window(y - 1, x) & window(y + 1, x);
            count += countBits(pixels & ~inner);
        }
    return count;
}

int differingPixels(const PackedShape& a, const PackedShape& b, int dx, int dy, int limit) {
    // Rows and columns cover both boxes, so pixels of one shape outside the other count as
    // differing.
    const int top = std::min(0, dy), bottom = std::max(a.height(), dy + b.height());
    int count = 0;
    if (a.narrow() && b.narrow() && dx >= -PackedShape::kNarrowMargin && dx <= PackedShape::kNarrowMargin) {
        for (int y = top; y < bottom; ++y) {
            const uint64_t row = b.narrowRow(y - dy);
            // Shifting by up to 8 loses no pixel: column 47 sits in bit 8 and reaches bit 0 at
            // most.
            count += countBits(a.narrowRow(y) ^ (dx >= 0 ? row >> dx : row << -dx));
            if (count > limit)
                break;
        }
        return count;
    }
    const int left = std::min(0, dx), right = std::max(a.width(), dx + b.width());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; x += 64)
            count += countBits(a.window(y, x) ^ b.window(y - dy, x - dx));
        // Tested once per row, so a result above the limit says only that it was passed, not the
        // full count.
        if (count > limit)
            break;
    }
    return count;
}

// start.differing must already hold the count at start's offset, as it is not computed here.
Alignment alignShapes(const PackedShape& a, const PackedShape& b, Alignment start, int steps) {
    Alignment best = start;
    for (int step = 0; step < steps; ++step) {
        const Alignment centre = best;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                const int x = centre.dx + dx, y = centre.dy + dy;
                // The limit is one below the best, so a count that wins is complete. At a best of
                // 0 it is -1, which ends the comparison after one row.
                const int differing = differingPixels(a, b, x, y, best.differing - 1);
                if (differing < best.differing)
                    best = {x, y, differing};
            }
        // No neighbour was strictly better, so further steps would repeat the same eight tests.
        if (best.dx == centre.dx && best.dy == centre.dy)
            break;
    }
    return best;
}

} // namespace kimg
