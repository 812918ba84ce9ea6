// Characters the text's font lacks are drawn from the installed face that has them, embedded as a subset
// like the font itself; a character no face has is glyph 0, or left out (and logged) in archival output.
#include "TextHarness.h"

#include "HostMessages.h"
#include "PdfCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace texttest;

namespace {

const std::string kLato = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";

// The characters without white space (pdftotext puts right-to-left words in embedding controls).
std::string Letters(std::string text) {
    for (const std::string mark : {"\u202B", "\u202C", "\u202A", " ", "\n", "\f"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.erase(at, mark.size());
    return text;
}

struct FallbackCase {
    const char* text;
    const char* font; // the one the text is drawn in; "" for Lato's bytes
    size_t fonts;     // at least this many fonts in the file
};

const FallbackCase kCases[] = {
    // One glyph per character: the pieces the font lacks switch fonts.
    {"Tokyo 東京 and Ελλάδα 😀 done", "", 3},
    // Shaped: Devanagari and Hebrew from faces of their own, shaped in them.
    {"Hindi नमस्ते and עברית here", "", 3},
    // A system font by name falls back the same way.
    {"Sans 中文 text", "DejaVu Sans", 2},
};

} // namespace

TEST(FallbackFonts, CharactersTheFontLacksComeFromInstalledFacesAsSubsets) {
    const std::string lato = ReadBinary(kLato);
    ASSERT_FALSE(lato.empty());
    for (const FallbackCase& item : kCases) {
        const bool bytes = std::string(item.font).empty();
        const WrittenDocument document = WriteTextPages(
            {{{TextJson(item.text, 40, 700, 20), bytes ? lato : "", bytes ? kLato : item.font}}});
        ASSERT_EQ(document.finishResult, PDF_OK) << item.text;
        // Glyph 0 has no characters in the ToUnicode maps: exact text means none was shown.
        EXPECT_EQ(
            Letters(kpdftest::Run("pdftotext -enc UTF-8 " + kpdftest::Quote(document.path) + " -").output),
            Letters(item.text));
        const std::vector<FontRow> fonts = PdfFonts(document.path);
        std::set<std::string> names;
        for (const FontRow& row : fonts) {
            EXPECT_TRUE(row.embedded && row.subset && row.unicode) << row.name;
            names.insert(row.name.substr(row.name.find('+') + 1));
        }
        EXPECT_GE(names.size(), item.fonts) << item.text;
    }
}

TEST(FallbackFonts, ACharacterNoFaceHasIsGlyphZeroOrLeftOutOfArchivalText) {
    // U+0378 is unassigned: no face has it.
    const std::string text = "Lost \u0378 here";
    const std::string lato = ReadBinary(kLato);
    const WrittenDocument plain = WriteTextPages({{{TextJson(text, 40, 700, 20), lato, kLato}}});
    ASSERT_EQ(plain.finishResult, PDF_OK);
    EXPECT_EQ(Letters(kpdftest::Run("pdftotext -enc UTF-8 " + kpdftest::Quote(plain.path) + " -").output),
              "Losthere");

    kpdftest::HostMessages().clear();
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString("{\"pdfOutputType\": 4}", kpdftest::RecordHostMessage, &code);
    ASSERT_EQ(code, PDF_OK);
    PdfPage* page = AddPdfPage(writer, 595, 842);
    EXPECT_EQ(AddTextToPage(writer, page, TextJson(text, 40, 700, 20).c_str(),
                            reinterpret_cast<const unsigned char*>(lato.data()), lato.size(), kLato.c_str()),
              PDF_OK);
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    EXPECT_EQ(EndPdfFile(writer), PDF_OK);
    ReleasePdf(writer);
    const std::vector<std::string>& messages = kpdftest::HostMessages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.find("U+0378") != std::string::npos;
    }));
}

TEST(FallbackFonts, SpacesBetweenWordsOfOneFallbackFaceAreDrawnInIt) {
    // Lato has no Arabic but has a space: the words come from one fallback face, and the space between
    // them too, so the line is one piece of text in one font, which readers put in reading order as one.
    const std::string text = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
    const WrittenDocument document =
        WriteTextPages({{{TextJson(text, 40, 700, 20), ReadBinary(kLato), kLato}}});
    ASSERT_EQ(document.finishResult, PDF_OK);
    const std::string content =
        kpdftest::Run("qpdf --qdf --object-streams=disable " + kpdftest::Quote(document.path) + " -").output;
    size_t selections = 0;
    for (size_t at = 0; (at = content.find(" Tf\n", at)) != std::string::npos; ++at)
        ++selections;
    EXPECT_EQ(selections, 1u);
    EXPECT_EQ(Letters(kpdftest::Run("pdftotext -enc UTF-8 " + kpdftest::Quote(document.path) + " -").output),
              Letters(text));
}
