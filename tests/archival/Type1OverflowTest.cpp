// A Type 1 face shows more characters than a simple font's 255 codes: the rest go to a CID-keyed CFF
// font (CIDFontType0C, Identity-H), and none is lost.
#include "ArchivalDocuments.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>

using namespace archivaltest;

namespace {

// Encodes up to three bytes, enough for code points up to U+FFFF; the caller stays below U+2000.
// U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
std::string Utf8(char32_t point) {
    std::string text;
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
    return text;
}

// The first count characters from U+0021 on that the face has a glyph of, as lines of 40 in UTF-8.
std::vector<std::string> CharactersOfTheFace(const std::string& font, size_t count) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<std::string> lines;
    if (FT_Init_FreeType(&library) != 0)
        return lines;
    // FreeType reads from the caller's buffer without copying it, so font must outlive the face.
    // If the library or the face cannot be opened, the list comes back empty.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()),
                           static_cast<FT_Long>(font.size()), 0, &face) == 0) {
        size_t found = 0;
        // The search ends at U+2000 even when fewer than count characters were found, so the
        // caller has to check how much it got.
        for (char32_t point = 0x21; point < 0x2000 && found < count; ++point) {
            // Quotes and backslashes would need escaping in the item's JSON; the soft hyphen is invisible.
            if (point == '"' || point == '\\' || point == 0xAD || (point >= 0x7F && point < 0xA1) ||
                FT_Get_Char_Index(face, point) == 0)
                continue;
            // found only advances for a character that is kept, so a new line starts at 0, 40, 80
            // and so on; 360 characters fill nine lines.
            if (found++ % 40 == 0)
                lines.emplace_back();
            lines.back() += Utf8(point);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return lines;
}

// pdftotext puts spaces and line ends between the pieces it extracts. Dropping them leaves the
// characters and their order to compare.
std::string WithoutWhiteSpace(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\f')
            kept += c;
    return kept;
}

// The parameter is the PDF output type; 0 stands for the empty configuration "{}".
class Type1Overflow : public testing::TestWithParam<int> {};

TEST_P(Type1Overflow, ThreeHundredSixtyCharactersAllExtract) {
    const std::string& font = FontBytes(kNimbusSansT1);
    const std::vector<std::string> lines = CharactersOfTheFace(font, 360);
    // Nine lines mean more than 320 characters, which is already past what one simple font can
    // encode. A face with too few characters stops the test here instead of passing without any
    // overflow.
    ASSERT_EQ(lines.size(), 9u);
    int result = -1;
    const std::string config = GetParam() ? ArchivalConfig(GetParam()) : "{}";
    PdfWriter* writer = PDFInitFromJsonString(config.c_str(), nullptr, &result);
    ASSERT_NE(writer, nullptr);
    PdfPage* page = AddPdfPage(writer, 595, 842);
    // Lines are 30 apart, so the ninth lands at 800 - 8 * 30 = 560, still well on the page.
    double y = 800;
    for (const std::string& line : lines) {
        const std::string json =
            "{\"text\": \"" + line + "\", \"fontSize\": 11, \"position\": [20, " + std::to_string(y) + "]}";
        EXPECT_EQ(AddTextToPage(writer, page, json.c_str(),
                                reinterpret_cast<const unsigned char*>(font.data()), font.size(), "NimbusT1"),
                  PDF_OK);
        y -= 30;
    }
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    std::string pdf;
    EXPECT_EQ(GetPdfStream(
                  writer,
                  [](void* target, const unsigned char* bytes, size_t size) {
                      // Copies the bytes into pdf, so the checks below can run after ReleasePdf.
                      // assign replaces what was there, so the whole document has to come in one
                      // call.
                      static_cast<std::string*>(target)->assign(reinterpret_cast<const char*>(bytes), size);
                  },
                  &pdf),
              PDF_OK);
    ReleasePdf(writer);
    EXPECT_EQ(kpdftest::CheckPdfBytes(pdf), "");
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("type1.pdf");
    kpdftest::WriteFile(path, pdf);
    std::string expected;
    for (const std::string& line : lines)
        expected += line;
    // -raw keeps the order of the content stream, so the text comes back in the order the lines
    // were added.
    const std::string text =
        kpdftest::Run("pdftotext -enc UTF-8 -nopgbrk -raw " + kpdftest::Quote(path) + " -").output;
    EXPECT_EQ(WithoutWhiteSpace(text), expected);
    const std::string fonts = kpdftest::Run("pdffonts " + kpdftest::Quote(path)).output;
    // Both kinds must be listed: the simple font for the first characters and the CID-keyed one
    // for the rest.
    EXPECT_NE(fonts.find("Type 1C"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("CID Type 0C"), std::string::npos) << fonts;
    if (GetParam() != 0) {
        EXPECT_EQ(CheckArchival(pdf).output, "");
    }
}

INSTANTIATE_TEST_SUITE_P(OutputTypes, Type1Overflow, testing::Values(0, 2, 4),
                         [](const testing::TestParamInfo<int>& type) {
                             return "pdfOutputType" + std::to_string(type.param);
                         });

} // namespace
