#pragma once

#include "engine/Status.h"
#include "fonts/FontDescriptorWriter.h"
#include "fonts/FontRepresentation.h"

#include <string>
#include <vector>

namespace kestrel {

class FontFace;
class ObjectsContext;

struct CompositeFontRequest {
    std::string descendantSubtype; // "CIDFontType2" or "CIDFontType0"
    std::string registry = "Adobe";
    std::string ordering = "Identity";
    int supplement = 0;
    bool identityCidToGid = false;    // CIDFontType2: CIDs are glyph indices
    FontDescriptorRequest descriptor; // its fontName is the BaseFont too
};

// One run of the W array: consecutive CIDs with their widths.
struct WidthRun {
    uint16_t firstCid = 0;
    std::vector<long> widths;
};
// The W runs of (CID, width) pairs in CID order, leaving out the default width.
std::vector<WidthRun> WidthRuns(const std::vector<std::pair<uint16_t, long>>& widths, long defaultWidth);
// One bit per CID from 0 to the highest, most significant first.
std::string CidSetBits(const FontRepresentation& representation);

// Writes a Type0 font with Identity-H encoding under the representation's object number, its
// descendant, ToUnicode map (when more than glyph 0 is shown), CIDSystemInfo, descriptor and CIDSet.
Status WriteCompositeFont(ObjectsContext& objects, const FontFace& face,
                          const FontRepresentation& representation, CompositeFontRequest request);

} // namespace kestrel
