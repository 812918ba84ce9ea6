#include "jbig2/RefinementEncoder.h"

#include "jbig2/MqEncoder.h"
#include "jbig2/PackedShape.h"

#include <algorithm>

namespace kimg {
namespace {

// Pixels x-1, x and x+1 of a window of 64 pixels that starts at pixel `start - 1`, where x = start + k:
// the leftmost of the three in bit 2.
uint32_t three(uint64_t window, int k) {
    return uint32_t(window >> (61 - k)) & 7;
}

} // namespace

void codeRefinement(MqEncoder& coder, const PackedShape& target, const PackedShape& reference, int referenceX,
                    int referenceY) {
    // The target is coded in chunks of 62 pixels of a row: windows of 64 pixels from one pixel left of
    // the chunk hold every pixel the contexts of the chunk read, in the target and in the reference.
    constexpr int kChunk = 62;
    for (int y = 0; y < target.height(); ++y) {
        const int ry = y - referenceY;
        for (int start = 0; start < target.width(); start += kChunk) {
            const int rx = start - referenceX - 1;
            const uint64_t above = target.window(y - 1, start - 1), current = target.window(y, start - 1);
            const uint64_t refAbove = reference.window(ry - 1, rx), refRow = reference.window(ry, rx),
                           refBelow = reference.window(ry + 1, rx);
            const int count = std::min(kChunk, target.width() - start);
            // Bit 63 - k is set where pixel start + k - 1 is black in one of the five windows, and where
            // it is black in all of them.
            const uint64_t anyBlack = above | current | refAbove | refRow | refBelow;
            const uint64_t allBlack = above & current & refAbove & refRow & refBelow;
            for (int k = 0; k < count;) {
                // A stretch whose three-pixel windows are all white has context 0 and white pixels; one
                // whose windows are all black has every context bit set and black pixels.
                const uint64_t whiteAhead = anyBlack << k, blackAhead = ~allBlack << k;
                const int whites = whiteAhead == 0 ? 64 : __builtin_clzll(whiteAhead);
                const int blacks = blackAhead == 0 ? 64 : __builtin_clzll(blackAhead);
                if (whites >= 3 || blacks >= 3) {
                    const int run = std::min(std::max(whites, blacks) - 2, count - k);
                    coder.encodeRun(whites >= 3 ? 0 : kRefinementContexts - 1, whites >= 3 ? 0 : 1,
                                    uint32_t(run));
                    k += run;
                    continue;
                }
                // Bit 0 the pixel to the left; 1-3 the row above at x+1, x, x-1 (the last being the first
                // adaptive pixel); 4-6, 7-9 and 10-12 the reference rows below, level and above at x+1, x,
                // x-1 (the last being the second adaptive pixel).
                const uint32_t context = uint32_t(current >> (63 - k) & 1) | three(above, k) << 1 |
                                         three(refBelow, k) << 4 | three(refRow, k) << 7 |
                                         three(refAbove, k) << 10;
                coder.encode(context, int(current >> (62 - k) & 1));
                ++k;
            }
        }
    }
}

} // namespace kimg
