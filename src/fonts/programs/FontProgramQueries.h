#pragma once

#include "FontProgramStatus.h"

#include <string>
#include <vector>

namespace kestrel::fontprograms {

// The CFF data of a font file: the file itself when it is a bare CFF, else the "CFF " table of face
// `faceIndex` of an OpenType file or collection. The span points into `file`.
FontProgramStatus FindCffData(ByteSpan file, unsigned faceIndex, ByteSpan& cff);

struct EmbeddingPermission {
    bool hasOs2 = false;
    uint16_t fsType = 0;
    // False only for the embedding types that forbid embedding outright (restricted license, bitmap only).
    bool mayEmbed = true;
};

// Reads OS/2 fsType of an sfnt face. A face without OS/2, and a font that is not an sfnt (bare CFF,
// Type 1), may be embedded.
FontProgramStatus ReadEmbeddingPermission(ByteSpan file, unsigned faceIndex, EmbeddingPermission& permission);

struct CffFaceInfo {
    std::string fontName;
    bool cidKeyed = false;
    size_t glyphCount = 0;
    std::string registry; // CID-keyed fonts
    std::string ordering;
    int supplement = 0;
    std::vector<uint16_t> cids;          // CID-keyed fonts: the CID of each glyph
    std::vector<std::string> glyphNames; // name-keyed fonts: the name of each glyph
};

FontProgramStatus ReadCffFaceInfo(ByteSpan cff, CffFaceInfo& info);

} // namespace kestrel::fontprograms
