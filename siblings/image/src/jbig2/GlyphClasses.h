#pragma once

#include "jbig2/BilevelImage.h"
#include "jbig2/ComponentFinder.h"
#include "jbig2/GlyphGroups.h"
#include "jbig2/PackedShape.h"

#include <vector>

namespace kimg {

// A glyph of the page that may be a symbol, with what shape matching needs.
struct Glyph {
    Glyph() = default;
    Glyph(const Components& components, const GlyphGroup& group);

    ComponentBox box;
    BilevelImage bitmap; // the pixels of the glyph's components
    PackedShape shape;
    int pixels = 0, edges = 0;
    float centreX = 0, centreY = 0; // centroid of the black pixels in the box
};

// Glyphs of one shape. The first member represents the class; alignments[i] places the box of member
// i in the first member's frame, with the pixels that then differ.
struct GlyphClass {
    std::vector<size_t> members;
    std::vector<Alignment> alignments;
};

// Groups the glyphs (in their order) with the first class whose representative they match closely
// enough for refinement coding to pay: similar size, and few differing pixels for the length of
// their edges once their centroids are aligned.
std::vector<GlyphClass> classifyGlyphs(const std::vector<Glyph>& glyphs);

// Where b's box lies in a's frame when their centroids meet.
Alignment centroidAlignment(const Glyph& a, const Glyph& b);

} // namespace kimg
