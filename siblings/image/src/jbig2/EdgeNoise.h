#pragma once

#include "jbig2/BilevelImage.h"
#include "jbig2/PackedShape.h"
#include "jbig2/ShapeTopology.h"

namespace kimg {

struct Glyph;

// What perceptual coding draws for a member of a class: the member's own pixels, except where it
// differs from the class's symbol by edge noise only, where it takes the symbol's pixels. A differing
// pixel is edge noise when it lies on an edge of the shape that has it and within a pixel of the other
// shape's ink, in a cluster of at most three such pixels (8-connected; more belong to a stroke, a serif
// or a flag). Everything else stays as scanned, so that no glyph is ever drawn as another character,
// only with steadier edges:
// - the box: nothing is added outside it, nothing taken from its outermost rows and columns (an l and
//   an I of a sans face may differ in height only, by a pixel);
// - dots and accents (small pieces of ink), with a pixel around them;
// - the place of strokes: a run of ink whose two ends would move the same way keeps both ends (the
//   symbol may lie half a pixel aside);
// - the weight: no more than two pixels of ink more are taken away than added, or the other way round;
// - no 2 x 2 block changes in more than two pixels, no 4 x 4 block in more than four;
// - at most a third of the member's edge changes, and the result has the member's pieces and holes,
//   or the member keeps every pixel.
// When every difference is edge noise the member is drawn as the symbol itself; so it is, before any of
// this, when it passes for the symbol as it is: a box of the symbol's height and of its width within a
// pixel, lying within a pixel of it, no more differing pixels than a fifth of its edge, all in such
// clusters, as much ink added as taken away within three pixels, no 2 x 2 block with more than two of them,
// none beside a dot or an accent, and the same pieces and holes at full and at half size (where a pixel is
// ink if any of its four is).
struct DenoisedGlyph {
    bool isSymbol = false;
    BilevelImage bitmap;   // unless isSymbol: in the frame that holds the symbol and the member
    int left = 0, top = 0; // the frame's top-left corner in the symbol's frame
};

DenoisedGlyph denoiseGlyph(const BilevelImage& symbol, const ShapeTopology& symbolTopology,
                           const Glyph& member, const Alignment& at);

} // namespace kimg
