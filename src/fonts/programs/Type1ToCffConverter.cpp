/*
 * Converts a Type 1 font to CFF in two passes. ConvertWholeFont first turns the glyphs into Type 2
 * and assembles a complete name-keyed CFF, recording the glyph id of each name; Convert then
 * translates the requested names and codes through that map and has WriteCffSubset produce the
 * final program. StringTable ties the first pass together, since the top dictionary and the
 * charset share its string numbers. ReadType1FaceInfo uses the parser alone and reports names and
 * encoding without converting anything.
 */
#include "Type1ToCffConverter.h"

#include "BigEndianWriter.h"
#include "CffAssembler.h"
#include "CffStandardStrings.h"
#include "CffSubsetWriter.h"
#include "FontProgramGuard.h"
#include "Type1CharstringConverter.h"
#include "Type1Font.h"

#include <algorithm>
#include <deque>
#include <map>

namespace kestrel::fontprograms {

namespace {

const char kNotdef[] = ".notdef";
const uint8_t kEmptyGlyph[] = {14}; // endchar

// Hands out SIDs: standard strings by their number, others appended to the String INDEX.
class StringTable {
public:
    // Asking twice for the same text gives the same number. The first string that is not standard
    // gets kCffStandardStringCount, the next one more. The result is a double because it also
    // serves as a dictionary operand.
    double Sid(const std::string& text) {
        int standard = FindCffStandardString(text.c_str());
        if (standard >= 0) {
            return standard;
        }
        auto found = sids_.find(text);
        if (found != sids_.end()) {
            return found->second;
        }
        owned_.emplace_back(text.begin(), text.end());
        double sid = kCffStandardStringCount + owned_.size() - 1;
        sids_.emplace(text, sid);
        return sid;
    }
    // The spans point into owned_, so the table must outlive their use, and strings added after
    // this call are not in the list.
    std::vector<ByteSpan> Spans() const {
        std::vector<ByteSpan> spans;
        for (const std::vector<uint8_t>& item : owned_) {
            spans.emplace_back(item.data(), item.size());
        }
        return spans;
    }

private:
    std::deque<std::vector<uint8_t>> owned_;
    std::map<std::string, double> sids_;
};

const Type1Value* Find(const std::map<std::string, Type1Value>& dict, const char* key) {
    auto found = dict.find(key);
    return found == dict.end() ? nullptr : &found->second;
}

void AddTextEntry(const Type1Font& font, const char* key, uint16_t op, StringTable& strings,
                  std::vector<CffDictEntry>& entries) {
    const Type1Value* value = Find(font.fontDict, key);
    if (value != nullptr && !value->text.empty()) {
        entries.push_back(MakeCffDictEntry(op, {strings.Sid(value->text)}));
    }
}

void AddNumberEntry(const std::map<std::string, Type1Value>& dict, const char* key, uint16_t op,
                    size_t expectedCount, std::vector<CffDictEntry>& entries) {
    const Type1Value* value = Find(dict, key);
    // A value with any other number of elements is left out. One-element arrays count as single
    // numbers: StdHW [50] passes with an expectedCount of 1.
    if (value != nullptr && value->numbers.size() == expectedCount) {
        entries.push_back(MakeCffDictEntry(op, value->numbers));
    }
}

// Type 1 arrays are absolute; CFF stores the first value and then differences.
void AddDeltaEntry(const Type1Font& font, const char* key, uint16_t op, std::vector<CffDictEntry>& entries) {
    const Type1Value* value = Find(font.privateDict, key);
    if (value == nullptr || value->numbers.empty()) {
        return;
    }
    std::vector<double> deltas;
    double previous = 0;
    // BlueValues [-12 0 650 662] become -12, 12, 650, 12.
    for (double number : value->numbers) {
        deltas.push_back(number - previous);
        previous = number;
    }
    entries.push_back(MakeCffDictEntry(op, deltas));
}

std::vector<CffDictEntry> TopDict(const Type1Font& font, StringTable& strings) {
    std::vector<CffDictEntry> entries;
    AddTextEntry(font, "version", 0, strings, entries);
    AddTextEntry(font, "Notice", 1, strings, entries);
    AddTextEntry(font, "Copyright", 0x0C00, strings, entries);
    AddTextEntry(font, "FullName", 2, strings, entries);
    AddTextEntry(font, "FamilyName", 3, strings, entries);
    AddTextEntry(font, "Weight", 4, strings, entries);
    AddNumberEntry(font.fontDict, "isFixedPitch", 0x0C01, 1, entries);
    AddNumberEntry(font.fontDict, "ItalicAngle", 0x0C02, 1, entries);
    AddNumberEntry(font.fontDict, "UnderlinePosition", 0x0C03, 1, entries);
    AddNumberEntry(font.fontDict, "UnderlineThickness", 0x0C04, 1, entries);
    AddNumberEntry(font.fontDict, "PaintType", 0x0C05, 1, entries);
    const Type1Value* matrix = Find(font.fontDict, "FontMatrix");
    const std::vector<double> defaultMatrix = {0.001, 0, 0, 0.001, 0, 0};
    // CFF assumes this matrix when none is given, so only a different one is written.
    if (matrix != nullptr && matrix->numbers.size() == 6 && matrix->numbers != defaultMatrix) {
        entries.push_back(MakeCffDictEntry(cffop::kFontMatrix, matrix->numbers));
    }
    AddNumberEntry(font.fontDict, "FontBBox", 5, 4, entries);
    return entries;
}

// lenIV is not carried over, since CFF charstrings are not encrypted, and no Subrs entry is
// written because the charstring converter inlines subroutines.
std::vector<CffDictEntry> PrivateDict(const Type1Font& font) {
    std::vector<CffDictEntry> entries;
    AddDeltaEntry(font, "BlueValues", 6, entries);
    AddDeltaEntry(font, "OtherBlues", 7, entries);
    AddDeltaEntry(font, "FamilyBlues", 8, entries);
    AddDeltaEntry(font, "FamilyOtherBlues", 9, entries);
    AddNumberEntry(font.privateDict, "BlueScale", 0x0C09, 1, entries);
    AddNumberEntry(font.privateDict, "BlueShift", 0x0C0A, 1, entries);
    AddNumberEntry(font.privateDict, "BlueFuzz", 0x0C0B, 1, entries);
    AddNumberEntry(font.privateDict, "StdHW", 10, 1, entries);
    AddNumberEntry(font.privateDict, "StdVW", 11, 1, entries);
    AddDeltaEntry(font, "StemSnapH", 0x0C0C, entries);
    AddDeltaEntry(font, "StemSnapV", 0x0C0D, entries);
    AddNumberEntry(font.privateDict, "ForceBold", 0x0C0E, 1, entries);
    AddNumberEntry(font.privateDict, "LanguageGroup", 0x0C11, 1, entries);
    return entries;
}

// Every glyph converted, .notdef first, without an encoding: the subset pass adds the encoding.
FontProgramStatus ConvertWholeFont(const Type1Font& font, std::vector<uint8_t>& cff,
                                   std::map<std::string, uint16_t>& glyphIds) {
    // Glyph 0 starts as an empty .notdef, so a font without one still gets it, and the font's own
    // replaces it in place wherever it stands in the list.
    std::vector<std::vector<uint8_t>> charStrings(1, std::vector<uint8_t>(kEmptyGlyph, kEmptyGlyph + 1));
    std::vector<std::string> names = {kNotdef};
    Type1CharstringConverter converter(font.subrs);
    for (const auto& [name, charstring] : font.charStrings) {
        std::vector<uint8_t> type2;
        // One glyph that fails ends the whole conversion, even when the request does not name it.
        FontProgramStatus status = converter.Convert(ByteSpan(charstring.data(), charstring.size()), type2);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        if (name == kNotdef) {
            charStrings[0] = std::move(type2);
        } else if (glyphIds.emplace(name, static_cast<uint16_t>(names.size())).second) {
            // names.size() before this push is the id just recorded, so the first glyph gets 1. A
            // repeated name fails the emplace and keeps its first charstring. names and
            // charStrings must grow together, as the id indexes both.
            names.push_back(name);
            charStrings.push_back(std::move(type2));
        }
    }
    // Recorded so that .notdef can be requested by name and is included when the whole font is
    // kept.
    glyphIds[kNotdef] = 0;
    StringTable strings;
    CffAssembly assembly;
    assembly.name = font.fontName;
    assembly.topDict = TopDict(font, strings);
    BigEndianWriter charset;
    // Charset format 0: a zero byte, then one two-byte SID per glyph except .notdef, so three
    // glyphs take 1 + 2 * 2 = 5 bytes.
    charset.U8(0);
    for (size_t gid = 1; gid < names.size(); ++gid) {
        charset.U16(static_cast<uint32_t>(strings.Sid(names[gid])));
    }
    assembly.charset = charset.Release();
    // Taken only after the top dictionary and the charset have asked for their numbers, or their
    // strings would be missing.
    assembly.strings = strings.Spans();
    for (const std::vector<uint8_t>& charstring : charStrings) {
        assembly.charStrings.emplace_back(charstring.data(), charstring.size());
    }
    assembly.fontDicts.resize(1);
    assembly.fontDicts[0].privateDict.entries = PrivateDict(font);
    cff = AssembleCff(assembly);
    return FontProgramStatus::Ok;
}

FontProgramStatus Convert(ByteSpan type1File, const Type1ToCffRequest& request, Type1CffFont& result) {
    Type1Font font;
    FontProgramStatus status = ParseType1Font(type1File, font);
    std::vector<uint8_t> whole;
    std::map<std::string, uint16_t> glyphIds;
    if (status == FontProgramStatus::Ok) {
        status = ConvertWholeFont(font, whole, glyphIds);
    }
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    CffSubsetRequest subsetRequest;
    subsetRequest.fontName = request.fontName;
    if (request.cidKeyed) {
        subsetRequest.kind = CffSubsetKind::CidKeyed;
        subsetRequest.cids = request.cids;
    }
    // Ids keep the order of glyphNames, because request.cids pairs with them by position.
    for (const std::string& name : request.glyphNames) {
        auto found = glyphIds.find(name);
        if (found == glyphIds.end()) {
            return FontProgramStatus::InvalidRequest;
        }
        subsetRequest.glyphIds.push_back(found->second);
    }
    const bool wholeFont = request.glyphNames.empty();
    if (wholeFont) {
        for (const auto& [name, glyph] : glyphIds) {
            subsetRequest.glyphIds.push_back(glyph);
        }
    }
    // Requested codes win; otherwise the font's own encoding is used when a whole name-keyed font
    // is kept, and in the remaining cases none. A CID-keyed result gets no codes at all.
    const bool requestedCodes = !request.codes.empty() && !request.cidKeyed;
    // A named empty vector lets codes bind by reference in each case without copying.
    const std::vector<std::pair<uint8_t, std::string>> noCodes;
    const auto& codes = requestedCodes                   ? request.codes
                        : wholeFont && !request.cidKeyed ? font.encoding
                                                         : noCodes;
    for (const auto& [code, name] : codes) {
        auto found = glyphIds.find(name);
        if (found == glyphIds.end()) {
            if (requestedCodes) {
                return FontProgramStatus::InvalidRequest;
            }
            continue; // a font's encoding may name glyphs it lacks
        }
        // A code with no entry already shows .notdef, so mapping one to glyph 0 would add nothing.
        if (found->second != 0) {
            subsetRequest.codes.emplace_back(code, found->second);
        }
    }
    CffSubset subset;
    status = WriteCffSubset(ByteSpan(whole.data(), whole.size()), subsetRequest, subset);
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    result.program = std::move(subset.program);
    // Names come from the subset rather than the request, since it may hold glyphs the request did
    // not list, such as .notdef and the parts of accented characters.
    for (const CffKeptGlyph& glyph : subset.glyphs) {
        result.glyphNames.push_back(glyph.name);
    }
    return FontProgramStatus::Ok;
}

} // namespace

FontProgramStatus ConvertType1ToCff(ByteSpan type1File, const Type1ToCffRequest& request,
                                    Type1CffFont& font) {
    font = Type1CffFont();
    return RunGuarded([&] { return Convert(type1File, request, font); });
}

FontProgramStatus ReadType1FaceInfo(ByteSpan type1File, Type1FaceInfo& info) {
    info = Type1FaceInfo();
    return RunGuarded([&] {
        Type1Font font;
        FontProgramStatus status = ParseType1Font(type1File, font);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        info.fontName = font.fontName;
        // Names are listed as parsed, repeated ones included, unlike in ConvertWholeFont, because
        // positions here stand for glyph indices.
        for (const auto& [name, charstring] : font.charStrings) {
            info.glyphNames.push_back(name);
        }
        // Rasterizers put .notdef first by swapping it with the first glyph; glyph indices follow that order.
        auto notdef = std::find(info.glyphNames.begin(), info.glyphNames.end(), kNotdef);
        if (notdef != info.glyphNames.end()) {
            // For A, B, .notdef, C the result is .notdef, B, A, C; without a .notdef the order is
            // unchanged.
            std::iter_swap(info.glyphNames.begin(), notdef);
        }
        info.standardEncoding = font.standardEncoding;
        info.encoding = font.encoding;
        return FontProgramStatus::Ok;
    });
}

} // namespace kestrel::fontprograms
