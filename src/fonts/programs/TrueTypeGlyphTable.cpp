/*
 * Reads glyph outlines and composite references from the glyf table. Open takes the offset width
 * from head and the glyph count from maxp, expands loca into 32-bit byte offsets and rejects
 * offsets that run backwards or past glyf; Glyph relies on that check when it slices. ComponentsOf
 * walks one composite record, and AddComponents repeats it over a work list until the glyph set is
 * closed. Open has to return Ok before the other methods give meaningful results.
 */
#include "TrueTypeGlyphTable.h"

#include "BigEndianReader.h"

namespace kestrel::fontprograms {

namespace {

constexpr size_t kHeadLocaFormatOffset = 50;
constexpr size_t kMaxpGlyphCountOffset = 4;

enum ComponentFlags : uint16_t {
    kArgsAreWords = 0x0001,
    kHaveScale = 0x0008,
    kMoreComponents = 0x0020,
    kHaveXYScale = 0x0040,
    kHaveTwoByTwo = 0x0080,
};

// Gives the bytes that follow a component's flags and glyph id: two arguments of one or two bytes
// each, then at most one form of transform. Word arguments with a single scale take 4 + 2 = 6.
size_t ComponentArgumentBytes(uint16_t flags) {
    size_t bytes = (flags & kArgsAreWords) ? 4 : 2;
    if (flags & kHaveScale) {
        bytes += 2;
    } else if (flags & kHaveXYScale) {
        bytes += 4;
    } else if (flags & kHaveTwoByTwo) {
        bytes += 8;
    }
    return bytes;
}

} // namespace

FontProgramStatus TrueTypeGlyphTable::Open(const SfntFace& face, TrueTypeGlyphTable& table) {
    const SfntTable* head = face.Find(SfntTag("head"));
    const SfntTable* maxp = face.Find(SfntTag("maxp"));
    const SfntTable* loca = face.Find(SfntTag("loca"));
    const SfntTable* glyf = face.Find(SfntTag("glyf"));
    // A face without glyf or loca has no TrueType outlines, for example one with CFF outlines, so
    // it counts as a different format rather than a damaged one.
    if (glyf == nullptr || loca == nullptr) {
        return FontProgramStatus::WrongFormat;
    }
    if (head == nullptr || maxp == nullptr) {
        return FontProgramStatus::Malformed;
    }
    BigEndianReader headReader(head->bytes, kHeadLocaFormatOffset);
    int16_t locaFormat = headReader.S16();
    BigEndianReader maxpReader(maxp->bytes, kMaxpGlyphCountOffset);
    uint16_t glyphCount = maxpReader.U16();
    if (!headReader.Ok() || !maxpReader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    if (locaFormat != 0 && locaFormat != 1) {
        return FontProgramStatus::Malformed;
    }
    table.glyf_ = glyf->bytes;
    table.glyphCount_ = glyphCount;
    table.offsets_.assign(size_t(glyphCount) + 1, 0);
    BigEndianReader locaReader(loca->bytes);
    for (uint32_t& offset : table.offsets_) {
        // Short offsets are stored halved: a stored 100 means byte 200.
        offset = locaFormat == 0 ? 2u * locaReader.U16() : locaReader.U32();
    }
    if (!locaReader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    for (size_t i = 0; i < glyphCount; ++i) {
        // Equal neighbours are allowed and mark an empty glyph.
        if (table.offsets_[i] > table.offsets_[i + 1] || table.offsets_[i + 1] > table.glyf_.size) {
            return FontProgramStatus::Malformed;
        }
    }
    return FontProgramStatus::Ok;
}

ByteSpan TrueTypeGlyphTable::Glyph(uint16_t glyphId) const {
    if (glyphId >= glyphCount_) {
        return ByteSpan();
    }
    return glyf_.Sub(offsets_[glyphId], offsets_[glyphId + 1] - offsets_[glyphId]);
}

FontProgramStatus TrueTypeGlyphTable::ComponentsOf(uint16_t glyphId,
                                                   std::vector<uint16_t>& components) const {
    ByteSpan outline = Glyph(glyphId);
    if (outline.size == 0) {
        return FontProgramStatus::Ok;
    }
    BigEndianReader reader(outline);
    int16_t contourCount = reader.S16();
    if (!reader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    if (contourCount >= 0) {
        return FontProgramStatus::Ok;
    }
    // Skips the four 16-bit bounding box values. The flags start with kMoreComponents set so that
    // the loop reads the first component.
    reader.Skip(8);
    uint16_t flags = kMoreComponents;
    while ((flags & kMoreComponents) && reader.Ok()) {
        flags = reader.U16();
        uint16_t component = reader.U16();
        reader.Skip(ComponentArgumentBytes(flags));
        if (!reader.Ok()) {
            break;
        }
        // Keeps the ids added to a glyph set inside the glyph range, which lets the subset writer
        // derive its glyph count from the highest one.
        if (component >= glyphCount_) {
            return FontProgramStatus::Malformed;
        }
        components.push_back(component);
    }
    return reader.Ok() ? FontProgramStatus::Ok : FontProgramStatus::Truncated;
}

FontProgramStatus TrueTypeGlyphTable::AddComponents(std::set<uint16_t>& glyphs) const {
    std::vector<uint16_t> pending(glyphs.begin(), glyphs.end());
    while (!pending.empty()) {
        uint16_t glyphId = pending.back();
        pending.pop_back();
        std::vector<uint16_t> components;
        FontProgramStatus status = ComponentsOf(glyphId, components);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        for (uint16_t component : components) {
            // A glyph enters the work list once, so component cycles in damaged fonts end.
            if (glyphs.insert(component).second) {
                pending.push_back(component);
            }
        }
    }
    return FontProgramStatus::Ok;
}

} // namespace kestrel::fontprograms
