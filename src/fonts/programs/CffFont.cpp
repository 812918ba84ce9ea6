/*
 * Turns the raw bytes of a CFF font into tables that can be looked up by glyph, string id or name.
 * Parse reads the header and four consecutive INDEXes, then ParseTopDict follows the offsets in
 * the Top DICT to the charstrings, the charset and the Font and Private DICTs. The order matters:
 * the charstring count sizes charset_ and fdSelect_, and cidKeyed_ decides how the charset and the
 * Font DICTs are read. Failures come back as a status, and a font that failed part-way may be left
 * half filled.
 */
#include "CffFont.h"

#include "BigEndianReader.h"
#include "CffStandardStrings.h"

#include <cmath>

namespace kestrel::fontprograms {

namespace {

constexpr double kType2Charstrings = 2;
constexpr size_t kIsoAdobeGlyphCount = 229;

// Keeps the earlier error when steps are chained. Both arguments are evaluated, so the later step
// still runs after a failure and must cope with what the earlier one left behind.
FontProgramStatus FirstStatus(FontProgramStatus a, FontProgramStatus b) {
    return a != FontProgramStatus::Ok ? a : b;
}

// Reads a Private DICT through its two operands, size first and then offset. A missing entry
// counts as malformed, so a font without a Private DICT is rejected, as is a CID-keyed font in
// which one Font DICT lacks it.
FontProgramStatus ReadPrivate(ByteSpan cff, const CffDictEntry* entry, CffPrivateDict& privateDict) {
    size_t size = 0;
    size_t offset = 0;
    if (entry == nullptr || entry->operands.size() != 2 ||
        !CffOperandAsOffset(entry->operands[0], cff.size, size) ||
        !CffOperandAsOffset(entry->operands[1], cff.size, offset) || !cff.Contains(offset, size)) {
        return FontProgramStatus::Malformed;
    }
    FontProgramStatus status = ParseCffDict(cff.Sub(offset, size), privateDict.entries);
    const CffDictEntry* subrs = FindCffDictEntry(privateDict.entries, cffop::kSubrs);
    if (status != FontProgramStatus::Ok || subrs == nullptr) {
        return status;
    }
    // The Subrs operand counts from the start of the Private DICT, not of the font. Limiting it to
    // cff.size - offset keeps the sum below within the font: a Private DICT at 1000 with Subrs 50
    // has its INDEX at 1050.
    size_t subrsOffset = 0;
    if (subrs->operands.size() != 1 ||
        !CffOperandAsOffset(subrs->operands[0], cff.size - offset, subrsOffset)) {
        return FontProgramStatus::Malformed;
    }
    size_t end = 0;
    return CffIndex::Read(cff, offset + subrsOffset, privateDict.subrs, end);
}

} // namespace

bool CffOperandAsOffset(double value, size_t limit, size_t& offset) {
    // Written as a negated comparison so that NaN is rejected too. The limit itself is accepted,
    // so an offset may point just past the last byte and the read that follows has to notice that
    // nothing is there.
    if (!(value >= 0) || value > double(limit) || std::floor(value) != value) {
        return false;
    }
    offset = static_cast<size_t>(value);
    return true;
}

FontProgramStatus CffFont::Parse(ByteSpan cff, CffFont& font) {
    font = CffFont();
    BigEndianReader header(cff);
    uint8_t major = header.U8();
    header.U8();
    uint8_t headerSize = header.U8();
    if (!header.Ok()) {
        return FontProgramStatus::Truncated;
    }
    // The header states its own size, and the Name INDEX is read from there, so a header longer
    // than four bytes is skipped correctly.
    if (major != 1 || headerSize < 4) {
        return FontProgramStatus::WrongFormat;
    }
    CffIndex names;
    CffIndex topDicts;
    size_t position = 0;
    FontProgramStatus status = CffIndex::Read(cff, headerSize, names, position);
    // The INDEXes lie back to back. The offset is passed by value, so position can serve both as
    // the start of this INDEX and as the place that receives its end.
    status = FirstStatus(status, CffIndex::Read(cff, position, topDicts, position));
    status = FirstStatus(status, CffIndex::Read(cff, position, font.strings_, position));
    status = FirstStatus(status, CffIndex::Read(cff, position, font.globalSubrs_, position));
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    // Item 0 of both INDEXes is read next, so each needs at least one item. Further fonts in the
    // set are ignored.
    if (names.Count() == 0 || topDicts.Count() == 0) {
        return FontProgramStatus::Malformed;
    }
    font.name_.assign(reinterpret_cast<const char*>(names.Item(0).data), names.Item(0).size);
    status = ParseCffDict(topDicts.Item(0), font.topDict_);
    return FirstStatus(status, font.ParseTopDict(cff));
}

FontProgramStatus CffFont::ParseTopDict(ByteSpan cff) {
    // The operator may be absent, in which case the charstrings are taken to be Type 2.
    const CffDictEntry* type = FindCffDictEntry(topDict_, cffop::kCharstringType);
    if (type != nullptr && (type->operands.size() != 1 || type->operands[0] != kType2Charstrings)) {
        return FontProgramStatus::WrongFormat;
    }
    const CffDictEntry* charStrings = FindCffDictEntry(topDict_, cffop::kCharStrings);
    size_t offset = 0;
    if (charStrings == nullptr || charStrings->operands.size() != 1 ||
        !CffOperandAsOffset(charStrings->operands[0], cff.size, offset)) {
        return FontProgramStatus::Malformed;
    }
    size_t end = 0;
    FontProgramStatus status = CffIndex::Read(cff, offset, charStrings_, end);
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    // Glyph 0 must exist: later code reads charset_ and fdSelect_ for it without asking whether
    // there are glyphs.
    if (charStrings_.Count() == 0) {
        return FontProgramStatus::Malformed;
    }
    // The presence of ROS alone makes a font CID-keyed. This has to be settled before ParseCharset
    // and ParseFontDicts, which both branch on it.
    const CffDictEntry* ros = FindCffDictEntry(topDict_, cffop::kRos);
    cidKeyed_ = ros != nullptr;
    if (cidKeyed_) {
        const size_t stringCount = kCffStandardStringCount + strings_.Count();
        if (ros->operands.size() != 3 || !(ros->operands[0] >= 0 && ros->operands[0] < stringCount) ||
            !(ros->operands[1] >= 0 && ros->operands[1] < stringCount)) {
            return FontProgramStatus::Malformed;
        }
        registry_ = StringOf(static_cast<uint16_t>(ros->operands[0]));
        ordering_ = StringOf(static_cast<uint16_t>(ros->operands[1]));
        supplement_ = ClampToInt32(ros->operands[2]);
    }
    status = ParseCharset(cff, FindCffDictEntry(topDict_, cffop::kCharset));
    if (status == FontProgramStatus::Ok) {
        status = ParseFontDicts(cff);
    }
    return status;
}

FontProgramStatus CffFont::ParseCharset(ByteSpan cff, const CffDictEntry* entry) {
    const size_t glyphCount = charStrings_.Count();
    // Entries that are not filled below keep the value 0. That covers glyph 0, which a stored
    // charset leaves out, and glyphs from 229 on under ISOAdobe.
    charset_.assign(glyphCount, 0);
    size_t offset = 0;
    if (entry != nullptr &&
        (entry->operands.size() != 1 || !CffOperandAsOffset(entry->operands[0], cff.size, offset))) {
        return FontProgramStatus::Malformed;
    }
    // A missing charset entry leaves the offset at 0 and so means ISOAdobe. A CID-keyed font has
    // no such default and falls through to the rejection below.
    if (offset == 0 && !cidKeyed_) {
        // The predefined ISOAdobe charset: glyph i is SID i.
        for (size_t gid = 0; gid < glyphCount && gid < kIsoAdobeGlyphCount; ++gid) {
            charset_[gid] = static_cast<uint16_t>(gid);
        }
    } else if (offset <= 2) {
        // The predefined expert charsets only suit expert fonts, which a PDF writer cannot address by name.
        return FontProgramStatus::WrongFormat;
    } else {
        BigEndianReader reader(cff, offset);
        uint8_t format = reader.U8();
        size_t gid = 1;
        while (gid < glyphCount && reader.Ok()) {
            uint16_t first = reader.U16();
            if (format == 0) {
                charset_[gid++] = first;
                continue;
            }
            if (format != 1 && format != 2) {
                return FontProgramStatus::Malformed;
            }
            // Formats 1 and 2 store runs and differ in the width of the count, which excludes the
            // first glyph: first 100 with left 3 gives 100 to 103. A run that goes past the last
            // glyph is cut off.
            uint32_t left = format == 1 ? reader.U8() : reader.U16();
            for (uint32_t k = 0; k <= left && gid < glyphCount; ++k) {
                charset_[gid++] = static_cast<uint16_t>(first + k);
            }
        }
        if (!reader.Ok()) {
            return FontProgramStatus::Truncated;
        }
    }
    if (!cidKeyed_) {
        // Goes from the last glyph down so that the lowest glyph wins when several share a name;
        // .notdef therefore maps to glyph 0. The cast fits because an INDEX count has 16 bits.
        for (size_t gid = glyphCount; gid-- > 0;) {
            glyphsByName_[StringOf(charset_[gid])] = static_cast<uint16_t>(gid);
        }
    }
    return FontProgramStatus::Ok;
}

FontProgramStatus CffFont::ParseFdSelect(ByteSpan cff, size_t offset) {
    const size_t glyphCount = charStrings_.Count();
    fdSelect_.assign(glyphCount, 0);
    BigEndianReader reader(cff, offset);
    uint8_t format = reader.U8();
    if (format == 0) {
        for (uint8_t& fd : fdSelect_) {
            fd = reader.U8();
        }
    } else if (format == 3) {
        // Each range ends where the next begins, so the first start is read here and the loop
        // reads a Font DICT number plus the following start. Starts 0 and 5 with end 12 cover
        // glyphs 0 to 4 and 5 to 11. Glyphs that no range covers keep Font DICT 0.
        uint16_t rangeCount = reader.U16();
        uint16_t first = reader.U16();
        if (first != 0 && reader.Ok()) {
            return FontProgramStatus::Malformed;
        }
        for (uint16_t r = 0; r < rangeCount && reader.Ok(); ++r) {
            uint8_t fd = reader.U8();
            uint16_t next = reader.U16();
            if (next < first) {
                return FontProgramStatus::Malformed;
            }
            for (size_t gid = first; gid < next && gid < glyphCount; ++gid) {
                fdSelect_[gid] = fd;
            }
            first = next;
        }
    } else {
        return FontProgramStatus::Malformed;
    }
    return reader.Ok() ? FontProgramStatus::Ok : FontProgramStatus::Truncated;
}

FontProgramStatus CffFont::ParseFontDicts(ByteSpan cff) {
    if (!cidKeyed_) {
        // A font that is not CID-keyed gets one Font DICT with no entries of its own, so callers
        // can reach the Private DICT and local subroutines the same way for both kinds.
        fontDicts_.resize(1);
        return ReadPrivate(cff, FindCffDictEntry(topDict_, cffop::kPrivate), fontDicts_[0].privateDict);
    }
    const CffDictEntry* fdArray = FindCffDictEntry(topDict_, cffop::kFdArray);
    const CffDictEntry* fdSelect = FindCffDictEntry(topDict_, cffop::kFdSelect);
    size_t fdArrayOffset = 0;
    size_t fdSelectOffset = 0;
    if (fdArray == nullptr || fdSelect == nullptr || fdArray->operands.size() != 1 ||
        fdSelect->operands.size() != 1 ||
        !CffOperandAsOffset(fdArray->operands[0], cff.size, fdArrayOffset) ||
        !CffOperandAsOffset(fdSelect->operands[0], cff.size, fdSelectOffset)) {
        return FontProgramStatus::Malformed;
    }
    CffIndex dicts;
    size_t end = 0;
    FontProgramStatus status = CffIndex::Read(cff, fdArrayOffset, dicts, end);
    status = FirstStatus(status, ParseFdSelect(cff, fdSelectOffset));
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    fontDicts_.resize(dicts.Count());
    for (size_t i = 0; i < dicts.Count() && status == FontProgramStatus::Ok; ++i) {
        status = ParseCffDict(dicts.Item(i), fontDicts_[i].entries);
        status =
            FirstStatus(status, ReadPrivate(cff, FindCffDictEntry(fontDicts_[i].entries, cffop::kPrivate),
                                            fontDicts_[i].privateDict));
    }
    // Checked once here because FontDictOf hands out these numbers as they are and callers index
    // FontDicts() with them. An empty FDArray fails here as well, since there is at least one
    // glyph.
    for (uint8_t fd : fdSelect_) {
        if (fd >= fontDicts_.size()) {
            return FontProgramStatus::Malformed;
        }
    }
    return status;
}

// SIDs below 391 come from the standard table and the rest from the String INDEX, so SID 395 is
// its item 4. A SID beyond both gives an empty string rather than an error.
std::string CffFont::StringOf(uint16_t sid) const {
    if (sid < kCffStandardStringCount) {
        return CffStandardString(sid);
    }
    size_t index = sid - kCffStandardStringCount;
    if (index >= strings_.Count()) {
        return std::string();
    }
    ByteSpan bytes = strings_.Item(index);
    return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}

// The name map is filled just for fonts that are not CID-keyed, so for a CID-keyed font this
// returns -1 whatever the name.
int CffFont::GlyphOfName(const std::string& name) const {
    auto found = glyphsByName_.find(name);
    return found == glyphsByName_.end() ? -1 : found->second;
}

} // namespace kestrel::fontprograms
