// Text drawn in every face format comes back from independent text extractors, and the fonts are
// embedded as subsets of the right type.
#include "TextHarness.h"

#include "PdfCheck.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace texttest;

namespace {

// path also serves as the font name. lines must be non-empty and have no trailing spaces, because
// they are compared with what Lines returns.
struct FaceCase {
    const char* path;
    std::vector<std::string> lines;
    std::set<std::string> fontTypes; // as pdffonts names them
};

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The types follow from the text as well as the file. TrueType faces show Latin text through a
// simple font and the rest through a composite one, so both types appear. The Type 1 and
// name-keyed CFF faces fit their few glyphs in a simple font, even Ł, and the CJK face uses a
// composite font alone.
const FaceCase kFaces[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     {"Hello World", "Ελληνικά γράμματα", "Русский текст", "• bullet • and € sign", "àéîõü çñ ÀÉ"},
     {"TrueType", "CID TrueType"}},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
     {"Plain Latin text", "Кириллица и латиница"},
     {"TrueType", "CID TrueType"}},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
     {"日本語のテキスト", "中文文本", "한국어 텍스트"},
     {"CID Type 0C"}},
    {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
     {"Type 1 text", "Quotes “here” • €"},
     {"Type 1C"}},
    {"/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb", {"Binary Type 1 font", "Łódź Œuvre"}, {"Type 1C"}},
    {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf",
     {"OpenType with CFF outlines", "Łukasz ŋ ſ"},
     {"Type 1C"}},
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased and then skipped. This also removes the form feed that ends a page.
        line.erase(line.find_last_not_of(" \f\r") + 1);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

WrittenDocument DrawLines(const std::string& fontBytes, const std::string& fontName,
                          const std::vector<std::string>& lines, const char* config = "{}") {
    std::vector<TextItem> items;
    // Lines run down the page 30 units apart at size 14, so extractors see them as separate lines
    // in the given order. With empty fontBytes the name selects a system font.
    double y = 780;
    for (const std::string& line : lines) {
        items.push_back({TextJson(line, 50, y, 14), fontBytes, fontName});
        y -= 30;
    }
    return WriteTextPages({items}, config);
}

} // namespace

TEST(TextRoundTrip, ExtractorsGiveBackTheStringsInEveryFaceFormat) {
    for (const FaceCase& face : kFaces) {
        const std::string bytes = ReadBinary(face.path);
        ASSERT_FALSE(bytes.empty()) << face.path;
        const WrittenDocument document = DrawLines(bytes, face.path, face.lines);
        ASSERT_EQ(document.finishResult, PDF_OK) << face.path;
        EXPECT_EQ(Lines(PdfToText(document.path)), face.lines) << face.path;
        EXPECT_EQ(Lines(MutoolText(document.path)), face.lines) << face.path;
        // A set ignores how often and in what order a type occurs, yet a missing or unexpected
        // type fails the comparison below.
        std::set<std::string> types;
        for (const FontRow& row : PdfFonts(document.path)) {
            types.insert(row.type);
            EXPECT_TRUE(row.embedded && row.subset && row.unicode) << face.path << " " << row.name;
            // The subset tag is six letters, which puts the plus sign at index 6.
            EXPECT_EQ(row.name.find('+'), 6u) << row.name;
        }
        EXPECT_EQ(types, face.fontTypes) << face.path;
    }
}

TEST(TextRoundTrip, RightToLeftScriptsKeepTheirCharacters) {
    // Glyphs are placed in the order of the text; extractors reorder right-to-left runs, so what must
    // survive is every letter.
    const WrittenDocument document = DrawLines(ReadBinary(kDejaVu), "DejaVu", {"שלום עולם", "مرحبا"});
    ASSERT_EQ(document.finishResult, PDF_OK);
    const std::string text = PdfToText(document.path);
    // These are the distinct letters of both strings; each is looked for by itself, which holds
    // whatever order a run comes back in.
    for (const char* letter : {"ש", "ל", "ו", "ם", "ע", "م", "ر", "ح", "ب", "ا"})
        EXPECT_NE(text.find(letter), std::string::npos) << letter << " in " << text;
}

TEST(TextRoundTrip, SystemFontsByNameAreEmbeddedToo) {
    const WrittenDocument document = DrawLines("", "DejaVu Sans", {"System font text"});
    ASSERT_EQ(document.finishResult, PDF_OK);
    EXPECT_EQ(Lines(PdfToText(document.path)), std::vector<std::string>{"System font text"});
    const std::vector<FontRow> rows = PdfFonts(document.path);
    ASSERT_EQ(rows.size(), 1u);
    // The tag is taken from the name itself, so its letters may vary while the rest must be
    // exactly DejaVuSans.
    EXPECT_EQ(rows[0].name, rows[0].name.substr(0, 7) + "DejaVuSans");
    EXPECT_TRUE(rows[0].embedded);
}

TEST(TextRoundTrip, EncryptedDocumentsGiveBackTheirText) {
    // Strings of the font objects (CIDSystemInfo, FontFamily) and the programs are encrypted too.
    for (const char* version : {"14", "17"}) {
        const std::string config = std::string("{\"version\": ") + version +
                                   ", \"encryptOptions\": {\"enabled\": true, \"userPassword\": \"u\", "
                                   "\"ownerPassword\": \"o\"}}";
        const std::vector<std::string> lines = {"Encrypted text", "• Ω 日本"};
        std::vector<TextItem> items;
        items.push_back({TextJson(lines[0], 50, 700), ReadBinary(kDejaVu), "DejaVu"});
        items.push_back({TextJson(lines[1], 50, 670),
                         ReadBinary("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"), "Noto"});
        const WrittenDocument document = WriteTextPages({items}, config.c_str());
        ASSERT_EQ(document.finishResult, PDF_OK);
        // Both tools are run directly here because they need the user password; -raw keeps the
        // order of the content stream.
        const auto text =
            kpdftest::Run("pdftotext -upw u -enc UTF-8 -raw " + kpdftest::Quote(document.path) + " -");
        EXPECT_EQ(Lines(text.output), lines) << version;
        const auto fonts = kpdftest::Run("pdffonts -upw u " + kpdftest::Quote(document.path));
        EXPECT_EQ(fonts.output.find("Error"), std::string::npos) << fonts.output;
    }
}
