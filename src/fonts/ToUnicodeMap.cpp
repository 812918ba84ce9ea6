/*
 * Builds the CMap text that lets a reader turn a font's codes back into Unicode, and writes it as
 * a stream object. The glyphs of the representation are taken in code order, those without
 * characters are dropped, and the rest are listed in bfchar blocks between a fixed header and
 * footer. The same flag sets the width of the codespace range and of each code, so the two agree.
 */
#include "fonts/ToUnicodeMap.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"

#include <algorithm>
#include <cstdio>

namespace kestrel {

namespace {

const char kHeader[] =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n<< "
    "/Registry (Adobe)\n/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS "
    "def\n/CMapType 2 def\n1 begincodespacerange\n";
const char kFooter[] = "endcmap CMapName currentdict /CMap defineresource pop end end\n";
// The CMap format allows at most 100 entries in a bfchar block, so 250 codes take blocks of 100,
// 100 and 50.
constexpr size_t kEntriesPerBlock = 100;

std::string Hex4(unsigned value) {
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%04x", value & 0xFFFF);
    return digits;
}

// The UTF-16 units of the glyph's characters; "0000" for a value UTF-16 cannot hold.
std::string Utf16Digits(const std::vector<char32_t>& codePoints, bool twoByteCodes) {
    std::string digits;
    for (char32_t codePoint : codePoints) {
        if (codePoint < 0x10000 && (codePoint < 0xD800 || codePoint > 0xDFFF)) {
            digits += Hex4(codePoint);
        } else if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
            // d83d and whose lower ten bits give de00.
            const unsigned offset = codePoint - 0x10000;
            digits += Hex4(0xD800 + (offset >> 10)) + Hex4(0xDC00 + (offset & 0x3FF));
        } else {
            TRACE_LOG("%s::WriteGlyphEntry, got invalid glyph value. saving as 0. value = %u",
                      twoByteCodes ? "CIDFontWriter" : "ANSIFontWriter", static_cast<unsigned>(codePoint));
            digits += "0000";
        }
    }
    return digits;
}

} // namespace

std::string ToUnicodeMapText(const FontRepresentation& representation, bool twoByteCodes) {
    std::string text = kHeader;
    text += twoByteCodes ? "<0000> <FFFF>\r\n" : "<00> <FF>\r\n";
    text += "endcodespacerange\n";
    // A glyph that only continues a cluster (a mark, the second half of a split vowel) maps to nothing:
    // the cluster's characters are on its first glyph.
    std::map<uint16_t, uint32_t> byCode = representation.TextGlyphsByCode();
    // Both branches move the iterator on, since erase returns the element after the erased one.
    // Dropping entries before counting keeps the block counts right.
    for (auto entry = byCode.begin(); entry != byCode.end();)
        entry = representation.Glyphs().at(entry->second).codePoints.empty() ? byCode.erase(entry) : ++entry;
    size_t inBlock = 0;
    size_t remaining = byCode.size();
    for (const auto& [code, glyph] : byCode) {
        // remaining still includes the current entry here, so the announced count equals the
        // number of lines up to endbfchar.
        if (inBlock == 0)
            text += std::to_string(std::min(remaining, kEntriesPerBlock)) + " beginbfchar\r\n";
        char codeText[16];
        std::snprintf(codeText, sizeof(codeText), twoByteCodes ? "<%04x> <" : "<%02x> <", code);
        text += codeText;
        text += Utf16Digits(representation.Glyphs().at(glyph).codePoints, twoByteCodes) + ">\n";
        --remaining;
        // The second condition closes a short last block. When the last block is exactly full,
        // both hold and no empty block follows.
        if (++inBlock == kEntriesPerBlock || remaining == 0) {
            text += "endbfchar\r\n";
            inBlock = 0;
        }
    }
    return text + kFooter;
}

Status WriteToUnicodeMap(ObjectsContext& objects, ObjectId id, const FontRepresentation& representation,
                         bool twoByteCodes) {
    const std::string text = ToUnicodeMapText(representation, twoByteCodes);
    if (Failed(objects.OpenIndirectObject(id)))
        return Status::Failure;
    std::unique_ptr<PdfStreamObject> stream = objects.OpenStream();
    const size_t written =
        stream->Stream()->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // The stream is closed even after a short write; the length check below then still reports the
    // failure.
    const Status closed = objects.CloseStream(*stream);
    return written == text.size() ? closed : Status::Failure;
}

} // namespace kestrel
