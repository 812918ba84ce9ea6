#pragma once

#include "jbig2/ComponentFinder.h"

#include <vector>

namespace kimg {

// The components that make up one glyph: a body, with the specks and fragments beside it and the dots
// above it (of i, j, umlauts); the box holds them all. Coded with the body, a speck costs a few bits of
// refinement instead of a placement or its own stretch of a generic region.
struct GlyphGroup {
    std::vector<size_t> components; // the body first
    ComponentBox box;
};

// Bodies are the components of glyph size (at most maxSide on a side, a box of at least minArea
// pixels); a smaller component joins the nearest body it is a speck of (within two pixels) or the dot
// of (above it, over its width, closer than a third of its height), while the group's box stays
// within maxSide. Every body is a group, in the
// components' order; the small components that join none are left out.
std::vector<GlyphGroup> groupGlyphs(const Components& components, int maxSide, int minArea);

} // namespace kimg
