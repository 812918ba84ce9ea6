/*
 * Converts between UTF-8 and the two forms of PDF text strings. Writing tries the one-byte
 * encoding for the whole text and falls back to UTF-16BE; reading tells the two apart by the
 * leading FE FF. Both directions share the two tables, so an entry changed there changes both.
 */
#include "engine/PdfTextString.h"

#include "engine/UnicodeString.h"

#include <optional>

namespace kestrel {

namespace {

// The code points of PDFDocEncoding bytes 0x18..0x1F and 0x80..0xA0 (0 where undefined).
constexpr char32_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
// The index is the byte minus 0x80: the 0 at index 31 leaves 0x9F undefined, and the euro sign at
// index 32 is byte 0xA0.
constexpr char32_t kHigh[33] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
                                0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A,
                                0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131,
                                0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};

// Characters whose code equals their byte are settled first; U+00AD is left out because byte 0xAD
// is undefined. U+20AC is found at index 32 and gives 0xA0, while U+00A0 has no byte.
std::optional<unsigned char> PdfDocByte(char32_t point) {
    if (point == 0x09 || point == 0x0A || point == 0x0D || (point >= 0x20 && point <= 0x7E) ||
        (point >= 0xA1 && point <= 0xFF && point != 0xAD))
        return static_cast<unsigned char>(point);
    for (unsigned i = 0; i < 8; ++i)
        if (kLow[i] == point)
            return static_cast<unsigned char>(0x18 + i);
    // The test for 0 keeps U+0000 from matching the undefined slot and becoming 0x9F.
    for (unsigned i = 0; i < 33; ++i)
        if (kHigh[i] != 0 && kHigh[i] == point)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

char32_t CodePointOfPdfDocByte(unsigned char byte) {
    if (byte >= 0x18 && byte <= 0x1F)
        return kLow[byte - 0x18];
    if (byte >= 0x80 && byte <= 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

} // namespace

// One character without a byte rejects the whole text, as the encodings cannot be mixed in one
// string. Empty text succeeds with an empty result.
std::optional<std::string> PdfDocEncodingFromUTF8(const std::string& utf8) {
    const UnicodeString text = UnicodeString::FromUTF8(utf8);
    std::string bytes;
    for (char32_t point : text.CodePoints()) {
        const auto byte = PdfDocByte(point);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string PdfTextStringFromUTF8(const std::string& utf8) {
    if (auto bytes = PdfDocEncodingFromUTF8(utf8))
        return *bytes;
    return UnicodeString::FromUTF8(utf8).ToUTF16BE(true);
}

// The marker is cut off before decoding, and UTF-16 that cannot be decoded gives an empty string.
std::string PdfTextStringToUTF8(const std::string& pdfText) {
    UnicodeString text;
    if (pdfText.size() >= 2 && pdfText[0] == '\xFE' && pdfText[1] == '\xFF') {
        if (Failed(text.FromUTF16BE(pdfText.substr(2))))
            return {};
    } else {
        std::vector<char32_t> points;
        for (unsigned char byte : pdfText)
            points.push_back(CodePointOfPdfDocByte(byte));
        text = UnicodeString(std::move(points));
    }
    std::string utf8;
    text.ToUTF8(utf8);
    return utf8;
}

} // namespace kestrel
