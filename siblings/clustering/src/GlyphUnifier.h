// Scanned copies of one glyph differ in a few edge pixels, so a lossless coder that codes repeated
// bitmaps once finds nothing to repeat. Components of a mask with the same box that differ only
// along their edges are given one shared bitmap: the pixels that most of them have (with two copies,
// the first one's).
#pragma once

#include "MaskBitmap.h"

namespace colourclustering {

// Two glyphs share a bitmap only when each lies within one pixel of the other (so no stroke, bar,
// dot or serif is added or lost) and at most a fifth of their pixels differ.
void UnifyGlyphs(MaskBitmap& mask);

} // namespace colourclustering
