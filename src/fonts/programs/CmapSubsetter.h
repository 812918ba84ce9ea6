#pragma once

#include "FontProgramStatus.h"

#include <set>
#include <vector>

namespace kestrel::fontprograms {

// Rebuilds a cmap table so it maps only to kept glyphs: a copied cmap would name glyphs past the
// subset's glyph count. Keeps the subtables PDF readers and font checkers look at: (1,0) as format 0,
// (3,0) and (3,1) as format 4, (3,10) as format 12. Subtables of other kinds or formats are dropped.
// An empty result means no usable subtable was found.
FontProgramStatus SubsetCmap(ByteSpan cmap, const std::set<uint16_t>& keptGlyphs, std::vector<uint8_t>& out);

} // namespace kestrel::fontprograms
