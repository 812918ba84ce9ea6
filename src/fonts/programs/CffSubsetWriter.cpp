/*
 * Writes a smaller CFF font holding the requested glyphs, .notdef and the components of accented
 * glyphs. WriteCffSubset parses the source and hands it to CffSubsetBuilder, which collects and
 * orders the glyphs, fills a CffAssembly piece by piece and has AssembleCff produce the bytes.
 * order_ is the shared backbone: charstrings, charset, encoding, FDSelect and the final report all
 * follow it, so a glyph's place there is its new id. The string table is taken last, because
 * several steps add to it.
 */
#include "CffSubsetWriter.h"

#include "BigEndianWriter.h"
#include "CffAssembler.h"
#include "CffFont.h"
#include "CffStandardStrings.h"
#include "CffStringRemapper.h"
#include "CffSubroutinePlan.h"
#include "FontProgramGuard.h"
#include "Type2CharstringScanner.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace kestrel::fontprograms {

namespace {

// Top DICT operators that must not be copied from the source. Most hold positions within the
// source file, which mean nothing in the new layout; the two unique ids belong to the full font
// and not to a subset.
bool IsRewrittenTopEntry(uint16_t op) {
    switch (op) {
    case cffop::kCharset:
    case cffop::kEncoding:
    case cffop::kCharStrings:
    case cffop::kPrivate:
    case cffop::kFdArray:
    case cffop::kFdSelect:
    case cffop::kUniqueId:
    case cffop::kXuid:
        return true;
    default:
        return false;
    }
}

std::vector<CffDictEntry> Without(const std::vector<CffDictEntry>& entries, uint16_t op) {
    std::vector<CffDictEntry> kept;
    for (const CffDictEntry& entry : entries) {
        if (entry.op != op) {
            kept.push_back(entry);
        }
    }
    return kept;
}

class CffSubsetBuilder {
public:
    // Pairs glyphs and CIDs by position and ignores any surplus in the longer list. emplace keeps
    // the first CID when a glyph is repeated, and glyph 0 is skipped so that it stays CID 0.
    CffSubsetBuilder(const CffFont& font, const CffSubsetRequest& request)
        : font_(font), request_(request), scanner_(font) {
        for (size_t i = 0; i < request.glyphIds.size() && i < request.cids.size(); ++i)
            if (request.glyphIds[i] != 0)
                cidOfGlyph_.emplace(request.glyphIds[i], request.cids[i]);
    }

    FontProgramStatus Build(CffSubset& subset);

private:
    FontProgramStatus CollectGlyphs();
    void OrderGlyphs();
    void BuildTopDict();
    void BuildCharset();
    void BuildEncoding();
    void BuildFontDicts();
    void ReportGlyphs(CffSubset& subset) const;
    bool ConvertsToCid() const { return request_.kind == CffSubsetKind::CidKeyed && !font_.IsCidKeyed(); }
    // A glyph whose name is missing from the String INDEX is written as .notdef.
    uint16_t GlyphSid(uint16_t sourceGlyph) {
        // Map returns -1 for an unknown string, which max turns into SID 0. Calling it may also
        // add the name to the subset's strings.
        return static_cast<uint16_t>(std::max(0, strings_.Map(font_.CharsetValue(sourceGlyph))));
    }
    // A CID-keyed source keeps its own CIDs and ignores the requested ones. Otherwise a glyph
    // without a requested CID uses its source glyph id.
    uint16_t CidOf(uint16_t sourceGlyph) const {
        if (font_.IsCidKeyed())
            return font_.CharsetValue(sourceGlyph);
        const auto chosen = cidOfGlyph_.find(sourceGlyph);
        return chosen != cidOfGlyph_.end() ? chosen->second : sourceGlyph;
    }

    const CffFont& font_;
    const CffSubsetRequest& request_;
    Type2CharstringScanner scanner_;
    std::unique_ptr<CffSubroutinePlan> plan_; // made once the kept glyphs are scanned
    std::set<uint16_t> kept_;
    std::vector<uint16_t> order_; // source glyph of each subset glyph
    std::map<uint16_t, std::vector<uint8_t>> codesOfGlyph_;
    std::map<uint16_t, uint16_t> cidOfGlyph_;
    // Initialised from font_, so it has to be declared after it.
    CffStringRemapper strings_{font_.Strings()};
    CffAssembly assembly_;
};

FontProgramStatus CffSubsetBuilder::Build(CffSubset& subset) {
    // A CID-keyed font carries no glyph names, so a name-keyed subset cannot be made from it. The
    // opposite conversion is supported.
    if (request_.kind == CffSubsetKind::NameKeyed && font_.IsCidKeyed()) {
        return FontProgramStatus::InvalidRequest;
    }
    FontProgramStatus status = CollectGlyphs();
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    OrderGlyphs();
    assembly_.name = request_.fontName.empty() ? font_.Name() : request_.fontName;
    assembly_.cidKeyed = request_.kind == CffSubsetKind::CidKeyed;
    BuildTopDict();
    // The plan reads the scanner's findings when it is built, so this must come after
    // CollectGlyphs has scanned each kept glyph.
    plan_ = std::make_unique<CffSubroutinePlan>(scanner_);
    assembly_.globalSubrs = plan_->GlobalSubrs();
    for (uint16_t glyph : order_) {
        assembly_.charStrings.push_back(plan_->CharString(font_.CharStrings().Item(glyph)));
    }
    BuildCharset();
    BuildEncoding();
    BuildFontDicts();
    // Must follow the Top DICT, charset, encoding and Font DICT steps: each can give out new SIDs,
    // and a string added later would be missing from the INDEX.
    assembly_.strings = strings_.Strings();
    subset.program = AssembleCff(assembly_);
    ReportGlyphs(subset);
    return FontProgramStatus::Ok;
}

// Works through a list of pending glyphs until no new ones turn up. As a side effect it scans each
// kept glyph, which records the subroutines it calls.
FontProgramStatus CffSubsetBuilder::CollectGlyphs() {
    std::vector<uint16_t> pending(request_.glyphIds);
    pending.push_back(0);
    // A code names one glyph; when a request repeats a code, its last glyph wins.
    std::map<uint8_t, uint16_t> glyphOfCode;
    // A glyph that loses its code to a later one is still kept: with 65 to 5 and then 65 to 9,
    // both glyphs are in the subset but code 65 belongs to 9.
    for (const auto& [code, glyph] : request_.codes) {
        pending.push_back(glyph);
        glyphOfCode[code] = glyph;
    }
    for (const auto& [code, glyph] : glyphOfCode) {
        // Codes for glyph 0 need no encoding entry. Out-of-range glyphs are passed over here
        // because the loop below rejects the request for them.
        if (glyph != 0 && glyph < font_.GlyphCount()) {
            codesOfGlyph_[glyph].push_back(code);
        }
    }
    while (!pending.empty()) {
        uint16_t glyph = pending.back();
        pending.pop_back();
        if (glyph >= font_.GlyphCount()) {
            return FontProgramStatus::InvalidRequest;
        }
        // A glyph already kept is not scanned again, which also ends the loop when components
        // refer to each other.
        if (!kept_.insert(glyph).second) {
            continue;
        }
        std::vector<uint8_t> seacCodes;
        FontProgramStatus status = scanner_.ScanGlyph(glyph, seacCodes);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        for (uint8_t code : seacCodes) {
            // Accented glyphs name their parts by StandardEncoding code, so each code goes to a
            // name and then to a glyph. A CID-keyed font has no name map, so such a glyph makes it
            // fail as malformed.
            const char* name = StandardEncodingGlyphName(code);
            int component = name == nullptr ? -1 : font_.GlyphOfName(name);
            if (component < 0) {
                return FontProgramStatus::Malformed;
            }
            pending.push_back(static_cast<uint16_t>(component));
        }
    }
    return FontProgramStatus::Ok;
}

// Glyphs with codes come first so that a format 0 encoding can list their codes in glyph order.
void CffSubsetBuilder::OrderGlyphs() {
    // Glyph 0 must come first whether or not it has codes. With glyphs 0, 3, 7 and 9 kept and a
    // code for 7 alone, the order becomes 0, 7, 3, 9.
    order_.push_back(0);
    for (uint16_t glyph : kept_) {
        if (glyph != 0 && codesOfGlyph_.count(glyph) != 0) {
            order_.push_back(glyph);
        }
    }
    for (uint16_t glyph : kept_) {
        if (glyph != 0 && codesOfGlyph_.count(glyph) == 0) {
            order_.push_back(glyph);
        }
    }
}

void CffSubsetBuilder::BuildTopDict() {
    // A font turned into a CID-keyed one needs a ROS entry, and the CFF format wants it first in
    // the Top DICT, so it is added before the copied entries.
    if (ConvertsToCid()) {
        const double registry = strings_.Add("Adobe");
        const double ordering = strings_.Add("Identity");
        assembly_.topDict.push_back(MakeCffDictEntry(cffop::kRos, {registry, ordering, 0}));
    }
    std::vector<CffDictEntry> kept;
    for (const CffDictEntry& entry : font_.TopDict()) {
        if (!IsRewrittenTopEntry(entry.op)) {
            kept.push_back(entry);
        }
    }
    for (CffDictEntry& entry : strings_.MapDict(kept)) {
        assembly_.topDict.push_back(std::move(entry));
    }
    // CIDs start at 0, so the count is the highest one plus one: highest CID 40 gives 41. A font
    // that was CID-keyed already keeps its CIDs and with them its own count.
    if (ConvertsToCid()) {
        uint16_t highest = 0;
        for (uint16_t glyph : kept_)
            highest = std::max(highest, CidOf(glyph));
        assembly_.topDict.push_back(MakeCffDictEntry(cffop::kCidCount, {double(highest) + 1}));
    }
}

void CffSubsetBuilder::BuildCharset() {
    BigEndianWriter out;
    // Format 0: one value per glyph in subset order. Glyph 0 is implied by the format, hence the
    // loop from 1.
    out.U8(0);
    for (size_t i = 1; i < order_.size(); ++i) {
        out.U16(assembly_.cidKeyed ? CidOf(order_[i]) : GlyphSid(order_[i]));
    }
    assembly_.charset = out.Release();
}

void CffSubsetBuilder::BuildEncoding() {
    if (assembly_.cidKeyed || codesOfGlyph_.empty()) {
        return;
    }
    // Format 0 lists one code for each of the first glyphs (at most 255); every other code of a glyph is
    // a supplement naming the glyph by SID. With at most 256 distinct codes, supplements stay below 256.
    constexpr size_t kMaxListedGlyphs = 255;
    const size_t listed = std::min(codesOfGlyph_.size(), kMaxListedGlyphs);
    std::vector<std::pair<uint8_t, uint16_t>> supplements;
    BigEndianWriter codes;
    for (size_t i = 1; i <= codesOfGlyph_.size(); ++i) {
        // Relies on OrderGlyphs having put the glyphs with codes directly after glyph 0, so places
        // 1 to codesOfGlyph_.size() each have an entry and at() finds it.
        const std::vector<uint8_t>& glyphCodes = codesOfGlyph_.at(order_[i]);
        size_t first = 0;
        if (i <= listed) {
            codes.U8(glyphCodes[0]);
            first = 1;
        }
        for (size_t k = first; k < glyphCodes.size(); ++k) {
            supplements.emplace_back(glyphCodes[k], GlyphSid(order_[i]));
        }
    }
    BigEndianWriter out;
    // The high bit of the format byte announces supplements. If glyph 1 has codes 65 and 97 and
    // glyph 2 has 66, the bytes are 0x80, 2, 65, 66, then 1, 97 and the SID of glyph 1.
    out.U8(supplements.empty() ? 0 : 0x80);
    out.U8(static_cast<uint32_t>(listed));
    out.Append(codes.Bytes());
    if (!supplements.empty()) {
        out.U8(static_cast<uint32_t>(supplements.size()));
        for (const auto& [code, sid] : supplements) {
            out.U8(code);
            out.U16(sid);
        }
    }
    assembly_.encoding = out.Release();
}

void CffSubsetBuilder::BuildFontDicts() {
    std::map<uint8_t, uint8_t> newIndexOf;
    for (uint16_t glyph : order_) {
        // Gathers the Font DICTs in use, with 0 as a placeholder. The map sorts them, so the loop
        // below numbers them in source order: Font DICTs 2 and 5 become 0 and 1.
        newIndexOf.emplace(font_.FontDictOf(glyph), 0);
    }
    uint8_t next = 0;
    for (auto& [source, target] : newIndexOf) {
        target = next++;
        const CffFontDict& dict = font_.FontDicts()[source];
        CffFontDictOut out;
        out.entries = strings_.MapDict(Without(dict.entries, cffop::kPrivate));
        // The Subrs operand is an offset in the source layout, so it is dropped; the subroutines
        // themselves travel in privateDict.subrs.
        out.privateDict.entries = Without(dict.privateDict.entries, cffop::kSubrs);
        out.privateDict.subrs = plan_->LocalSubrs(source);
        assembly_.fontDicts.push_back(std::move(out));
    }
    if (!assembly_.cidKeyed) {
        return;
    }
    // FDSelect format 3: ranges of subset glyphs sharing a Font DICT.
    std::vector<std::pair<uint16_t, uint8_t>> ranges;
    for (size_t gid = 0; gid < order_.size(); ++gid) {
        uint8_t fd = newIndexOf.at(font_.FontDictOf(order_[gid]));
        // A range opens where the Font DICT changes: 0, 0, 1, 1, 0 gives ranges starting at 0, 2
        // and 4. The same Font DICT may thus appear in several ranges.
        if (ranges.empty() || ranges.back().second != fd) {
            ranges.emplace_back(static_cast<uint16_t>(gid), fd);
        }
    }
    BigEndianWriter out;
    out.U8(3);
    out.U16(static_cast<uint32_t>(ranges.size()));
    for (const auto& [first, fd] : ranges) {
        out.U16(first);
        out.U8(fd);
    }
    // A range has no end of its own, so the glyph count closes the last one, just as ParseFdSelect
    // expects when reading.
    out.U16(static_cast<uint32_t>(order_.size()));
    assembly_.fdSelect = out.Release();
}

void CffSubsetBuilder::ReportGlyphs(CffSubset& subset) const {
    for (size_t gid = 0; gid < order_.size(); ++gid) {
        CffKeptGlyph glyph;
        glyph.sourceGlyphId = order_[gid];
        glyph.subsetGlyphId = static_cast<uint16_t>(gid);
        if (assembly_.cidKeyed) {
            glyph.cid = CidOf(order_[gid]);
        } else {
            // The name comes from the source font's SIDs, not from the renumbered ones.
            glyph.name = font_.GlyphName(order_[gid]);
        }
        subset.glyphs.push_back(std::move(glyph));
    }
}

} // namespace

FontProgramStatus WriteCffSubset(ByteSpan cff, const CffSubsetRequest& request, CffSubset& subset) {
    // Clears the result first. Build's error returns all come before it writes to subset, so a
    // failing status leaves it empty.
    subset = CffSubset();
    return RunGuarded([&] {
        CffFont font;
        FontProgramStatus status = CffFont::Parse(cff, font);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        return CffSubsetBuilder(font, request).Build(subset);
    });
}

} // namespace kestrel::fontprograms
