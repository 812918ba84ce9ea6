#pragma once

#include "FontProgramStatus.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrel::fontprograms {

enum class CffSubsetKind {
    NameKeyed, // a font keyed by glyph names (FontFile3 /Type1C for a simple Type1 font)
    CidKeyed,  // a CID-keyed font (FontFile3 /CIDFontType0C for a CIDFontType0 descendant)
};

struct CffSubsetRequest {
    CffSubsetKind kind = CffSubsetKind::NameKeyed;
    // Glyphs of the source font to keep; glyph 0 and the glyphs accented characters are composed of are
    // added.
    std::vector<uint16_t> glyphIds;
    // Name-keyed subsets: code -> source glyph id, written as the font's built-in encoding (the glyphs are
    // kept too). Empty: the subset keeps StandardEncoding and is addressed by glyph names only.
    std::vector<std::pair<uint8_t, uint16_t>> codes;
    // The name of the font in the subset (for example with its subset tag); empty keeps the source's.
    std::string fontName;
    // CID-keyed subsets of a name-keyed source: the CID of each glyph of glyphIds, in the same order;
    // empty, or a glyph not listed: its source glyph id. Glyph 0 is CID 0.
    std::vector<uint16_t> cids;
};

struct CffKeptGlyph {
    uint16_t sourceGlyphId = 0;
    uint16_t subsetGlyphId = 0;
    // CID-keyed subsets: the glyph's CID, the value a Type0 font's Identity-H codes carry. For a CID-keyed
    // source this is the source's own CID; for a name-keyed source turned CID-keyed, the source glyph id.
    uint16_t cid = 0;
    // Name-keyed subsets: the glyph name (for /Differences and /CharSet).
    std::string name;
};

struct CffSubset {
    std::vector<uint8_t> program;
    std::vector<CffKeptGlyph> glyphs; // in subset glyph order; glyph 0 first
};

// Writes a subset of a bare CFF font (see FindCffData for OpenType faces). Charstrings are copied; only
// the subroutines the kept glyphs call are kept, renumbered with their calls rewritten (when a call cannot
// be rewritten, subroutines keep their numbers and uncalled ones become a bare return). A CID-keyed source
// can only give a CID-keyed subset; a name-keyed source gives either kind, the CID-keyed one with
// registry Adobe, ordering Identity, supplement 0 and the CIDs of the request (source glyph ids by default).
FontProgramStatus WriteCffSubset(ByteSpan cff, const CffSubsetRequest& request, CffSubset& subset);

} // namespace kestrel::fontprograms
