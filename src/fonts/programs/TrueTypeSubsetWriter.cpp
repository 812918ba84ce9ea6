/*
 * Cuts a TrueType face down to a set of glyphs without renumbering them. WriteSubset opens the
 * face, closes the glyph set over composite parts, rebuilds the tables that depend on glyph count
 * or outline positions and hands the list to AssembleSfnt. Since ids stay as they were, outlines
 * and their composite references are copied unchanged, and unkept glyphs below the highest kept
 * one get zero length. The glyf data has to be built before head and loca, because its size
 * decides the loca format both must agree on.
 */
#include "TrueTypeSubsetWriter.h"

#include "BigEndianReader.h"
#include "BigEndianWriter.h"
#include "CmapSubsetter.h"
#include "FontProgramGuard.h"
#include "SfntFace.h"
#include "SfntWriter.h"
#include "TrueTypeGlyphTable.h"

#include <algorithm>

namespace kestrel::fontprograms {

namespace {

constexpr size_t kHeadSize = 54;
constexpr size_t kHeadLocaFormatOffset = 50;
constexpr size_t kHheaSize = 36;
constexpr size_t kHheaMetricCountOffset = 34;
constexpr size_t kMaxpGlyphCountOffset = 4;
constexpr size_t kPostHeaderSize = 32;
// Short loca stores offset / 2 in 16 bits.
constexpr size_t kShortLocaLimit = 0x1FFFE;

// Rebuilt outlines with their loca offsets in bytes, one per glyph plus a final end offset;
// shortLoca tells head and loca alike which width is used.
struct GlyphData {
    std::vector<uint8_t> glyf;
    std::vector<uint32_t> offsets;
    bool shortLoca = false;
};

SfntTableData CopyTable(const SfntTable& table) {
    return {table.tag, std::vector<uint8_t>(table.bytes.data, table.bytes.data + table.bytes.size)};
}

// Walks the ids in step with kept, which must be ascending and free of duplicates, or next would
// stall and later glyphs would come out empty. With kept {0, 3} and outlines of 10 and 7 bytes the
// offsets are 0, 10, 10, 10, 18: glyphs 1 and 2 are empty and glyph 3 is padded to 8 bytes.
GlyphData BuildGlyphData(const TrueTypeGlyphTable& glyphs, const std::vector<uint16_t>& kept,
                         uint16_t glyphCount) {
    GlyphData data;
    size_t next = 0;
    for (uint16_t glyphId = 0; glyphId < glyphCount; ++glyphId) {
        data.offsets.push_back(static_cast<uint32_t>(data.glyf.size()));
        if (next < kept.size() && kept[next] == glyphId) {
            ByteSpan outline = glyphs.Glyph(glyphId);
            data.glyf.insert(data.glyf.end(), outline.data, outline.data + outline.size);
            // Even lengths keep short loca possible.
            if (data.glyf.size() % 2 != 0) {
                data.glyf.push_back(0);
            }
            ++next;
        }
    }
    data.offsets.push_back(static_cast<uint32_t>(data.glyf.size()));
    data.shortLoca = data.glyf.size() <= kShortLocaLimit;
    return data;
}

SfntTableData BuildLoca(const GlyphData& data) {
    BigEndianWriter out;
    for (uint32_t offset : data.offsets) {
        if (data.shortLoca) {
            out.U16(offset / 2);
        } else {
            out.U32(offset);
        }
    }
    return {SfntTag("loca"), out.Release()};
}

// Overwrites just the two-byte loca format in the copy. The checksum adjustment may be stale here,
// since AssembleSfnt recomputes it.
FontProgramStatus BuildHead(const SfntTable& head, bool shortLoca, SfntTableData& out) {
    if (head.bytes.size < kHeadSize) {
        return FontProgramStatus::Truncated;
    }
    out = CopyTable(head);
    out.bytes[kHeadLocaFormatOffset] = 0;
    out.bytes[kHeadLocaFormatOffset + 1] = shortLoca ? 0 : 1;
    return FontProgramStatus::Ok;
}

// Rewrites hhea and hmtx for glyphs 0 .. glyphCount-1, lowering the metric count when it is larger.
FontProgramStatus BuildMetrics(const SfntTable& hhea, const SfntTable& hmtx, uint16_t glyphCount,
                               SfntTableData& hheaOut, SfntTableData& hmtxOut) {
    BigEndianReader hheaReader(hhea.bytes, kHheaMetricCountOffset);
    uint16_t metricCount = hheaReader.U16();
    if (!hheaReader.Ok() || hhea.bytes.size < kHheaSize) {
        return FontProgramStatus::Truncated;
    }
    if (metricCount == 0) {
        return FontProgramStatus::Malformed;
    }
    // When the old count is the smaller one it stays, and the glyphs after it store bearings
    // without widths. The else branch below therefore runs only when newMetricCount equals
    // metricCount, so glyphId - metricCount cannot go negative.
    uint16_t newMetricCount = metricCount < glyphCount ? metricCount : glyphCount;
    BigEndianReader reader(hmtx.bytes);
    BigEndianWriter out;
    for (uint16_t glyphId = 0; glyphId < glyphCount; ++glyphId) {
        if (glyphId < newMetricCount) {
            reader.Seek(size_t(glyphId) * 4);
            out.U16(reader.U16());
            out.U16(reader.U16());
        } else {
            // Fonts may end hmtx early; a missing left side bearing reads as 0.
            BigEndianReader lsbReader(hmtx.bytes,
                                      size_t(metricCount) * 4 + size_t(glyphId - metricCount) * 2);
            // With 3 metrics, glyph 4 has its bearing at 3 * 4 + 1 * 2 = 14. The separate reader
            // keeps a missing bearing from failing the check on the full records after the loop.
            uint16_t lsb = lsbReader.U16();
            out.U16(lsbReader.Ok() ? lsb : 0);
        }
    }
    if (!reader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    hheaOut = CopyTable(hhea);
    hheaOut.bytes[kHheaMetricCountOffset] = static_cast<uint8_t>(newMetricCount >> 8);
    hheaOut.bytes[kHheaMetricCountOffset + 1] = static_cast<uint8_t>(newMetricCount);
    hmtxOut = {SfntTag("hmtx"), out.Release()};
    return FontProgramStatus::Ok;
}

// The other maxp limits stay as copied: they were stated for the full font, and the kept outlines
// are unchanged.
FontProgramStatus BuildMaxp(const SfntTable& maxp, uint16_t glyphCount, SfntTableData& out) {
    if (maxp.bytes.size < kMaxpGlyphCountOffset + 2) {
        return FontProgramStatus::Truncated;
    }
    out = CopyTable(maxp);
    out.bytes[kMaxpGlyphCountOffset] = static_cast<uint8_t>(glyphCount >> 8);
    out.bytes[kMaxpGlyphCountOffset + 1] = static_cast<uint8_t>(glyphCount);
    return FontProgramStatus::Ok;
}

// A missing or short post is left out of the subset rather than treated as an error.
void AddPostHeader(const SfntFace& face, std::vector<SfntTableData>& tables) {
    const SfntTable* post = face.Find(SfntTag("post"));
    if (post == nullptr || post->bytes.size < kPostHeaderSize) {
        return;
    }
    SfntTableData table{post->tag,
                        std::vector<uint8_t>(post->bytes.data, post->bytes.data + kPostHeaderSize)};
    const uint8_t version3[4] = {0, 3, 0, 0};
    std::copy(version3, version3 + 4, table.bytes.begin());
    tables.push_back(std::move(table));
}

void AddCopy(const SfntFace& face, uint32_t tag, std::vector<SfntTableData>& tables) {
    if (const SfntTable* table = face.Find(tag)) {
        tables.push_back(CopyTable(*table));
    }
}

FontProgramStatus AddCmap(const SfntFace& face, const std::vector<uint16_t>& kept,
                          std::vector<SfntTableData>& tables) {
    const SfntTable* cmap = face.Find(SfntTag("cmap"));
    if (cmap == nullptr) {
        return FontProgramStatus::Ok;
    }
    SfntTableData table{cmap->tag, {}};
    FontProgramStatus status =
        SubsetCmap(cmap->bytes, std::set<uint16_t>(kept.begin(), kept.end()), table.bytes);
    // An empty result with Ok status means the subset gets no cmap, while a failure status ends
    // the whole subset.
    if (status == FontProgramStatus::Ok && !table.bytes.empty()) {
        tables.push_back(std::move(table));
    }
    return status;
}

FontProgramStatus CollectGlyphs(const TrueTypeGlyphTable& glyphs, const std::vector<uint16_t>& requested,
                                std::vector<uint16_t>& kept) {
    std::set<uint16_t> closure(requested.begin(), requested.end());
    // Glyph 0 goes in even when not requested, which also keeps the set non-empty for rbegin
    // below.
    closure.insert(0);
    // The set is ordered, so checking its largest id covers the rest.
    if (glyphs.GlyphCount() == 0 || *closure.rbegin() >= glyphs.GlyphCount()) {
        return FontProgramStatus::InvalidRequest;
    }
    FontProgramStatus status = glyphs.AddComponents(closure);
    kept.assign(closure.begin(), closure.end());
    return status;
}

FontProgramStatus WriteSubset(ByteSpan file, unsigned faceIndex, const std::vector<uint16_t>& glyphIds,
                              TrueTypeSubset& subset) {
    SfntFace face;
    FontProgramStatus status = SfntFace::Open(file, faceIndex, face);
    TrueTypeGlyphTable glyphs;
    if (status == FontProgramStatus::Ok) {
        status = TrueTypeGlyphTable::Open(face, glyphs);
    }
    if (status == FontProgramStatus::Ok) {
        status = CollectGlyphs(glyphs, glyphIds, subset.keptGlyphs);
    }
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    // head and maxp need no null check below, because TrueTypeGlyphTable::Open has already failed
    // without them.
    const SfntTable* head = face.Find(SfntTag("head"));
    const SfntTable* hhea = face.Find(SfntTag("hhea"));
    const SfntTable* hmtx = face.Find(SfntTag("hmtx"));
    const SfntTable* maxp = face.Find(SfntTag("maxp"));
    if (hhea == nullptr || hmtx == nullptr) {
        return FontProgramStatus::Malformed;
    }
    // Cannot wrap: kept ids are below a 16-bit glyph count, so the highest is at most 65534.
    subset.glyphCount = static_cast<uint16_t>(subset.keptGlyphs.back() + 1);
    GlyphData glyphData = BuildGlyphData(glyphs, subset.keptGlyphs, subset.glyphCount);

    // Four fixed slots let the builders fill head, hhea, hmtx and maxp by reference; the optional
    // tables are appended after them, and glyf and loca end the list.
    std::vector<SfntTableData> tables(4);
    status = BuildHead(*head, glyphData.shortLoca, tables[0]);
    if (status == FontProgramStatus::Ok) {
        status = BuildMetrics(*hhea, *hmtx, subset.glyphCount, tables[1], tables[2]);
    }
    if (status == FontProgramStatus::Ok) {
        status = BuildMaxp(*maxp, subset.glyphCount, tables[3]);
    }
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    for (uint32_t tag :
         {SfntTag("cvt "), SfntTag("fpgm"), SfntTag("prep"), SfntTag("name"), SfntTag("OS/2")}) {
        AddCopy(face, tag, tables);
    }
    status = AddCmap(face, subset.keptGlyphs, tables);
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    AddPostHeader(face, tables);
    tables.push_back({SfntTag("glyf"), std::move(glyphData.glyf)});
    // Reads just offsets and shortLoca, so it still works after glyf has been moved out above.
    tables.push_back(BuildLoca(glyphData));
    subset.program = AssembleSfnt(0x00010000, tables);
    return FontProgramStatus::Ok;
}

} // namespace

FontProgramStatus WriteTrueTypeSubset(ByteSpan file, unsigned faceIndex,
                                      const std::vector<uint16_t>& glyphIds, TrueTypeSubset& subset) {
    subset = TrueTypeSubset();
    return RunGuarded([&] { return WriteSubset(file, faceIndex, glyphIds, subset); });
}

} // namespace kestrel::fontprograms
