// The font objects a document gets: codes, widths, names, maps, descriptors.
#include "TextHarness.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "SfntBytes.h"

#include <gtest/gtest.h>

using namespace texttest;

namespace {

const std::string kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberationPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

const std::string& DejaVu() {
    static const std::string bytes = ReadBinary(kDejaVuPath);
    return bytes;
}

struct DrawnFonts {
    WrittenDocument document;
    std::vector<std::string> contents;
    std::vector<Json::Value> fonts; // the page's font dictionaries in resource-name order
};

// Puts all items on one page and reads the page back from the written file. Only the first kid of
// the page tree is visited, and /Resources and /Font are followed as direct dictionaries; a deeper
// tree or resources in objects of their own would need further Object calls.
DrawnFonts Draw(const std::vector<TextItem>& items, const char* config = "{}") {
    DrawnFonts drawn;
    drawn.document = WriteTextPages({items}, config);
    QpdfObjects objects(drawn.document.bytes);
    drawn.contents = objects.PageContents(drawn.document.path);
    const Json::Value& pages = objects.Object(objects.Root()["/Pages"].asString());
    const Json::Value& page = objects.Object(pages["/Kids"][0].asString());
    const Json::Value& fonts = page["/Resources"]["/Font"];
    // Member names come sorted as text, which fixes the order the tests index by. A page without
    // fonts yields an empty list, hence the size assertions before fonts[0].
    for (const std::string& name : fonts.getMemberNames())
        drawn.fonts.push_back(objects.Object(fonts[name].asString()));
    return drawn;
}

std::vector<long> Integers(const Json::Value& array) {
    std::vector<long> values;
    for (const Json::Value& value : array)
        values.push_back(value.asInt64());
    return values;
}

TextItem DejaVuText(const std::string& text, const std::string& extraKeys = "") {
    return {TextJson(text, 10, 20, 12, extraKeys), DejaVu(), "DejaVu"};
}

} // namespace

TEST(FontObjects, LatinTextGoesToASimpleFontWithTheFontSelectedOnce) {
    const DrawnFonts drawn = Draw({DejaVuText("Hello")});
    ASSERT_EQ(drawn.contents.size(), 1u);
    EXPECT_EQ(drawn.contents[0], "q\r\nBT\r\n10 20 Td\r\n/FN1 12 Tf\r\n(Hello) Tj\r\nET\r\nQ\r\n");
    ASSERT_EQ(drawn.fonts.size(), 1u);
    const Json::Value& font = drawn.fonts[0];
    EXPECT_EQ(font["/Subtype"].asString(), "/TrueType");
    EXPECT_EQ(font["/Encoding"].asString(), "/WinAnsiEncoding");
    EXPECT_EQ(font["/FirstChar"].asInt(), 'H');
    EXPECT_EQ(font["/LastChar"].asInt(), 'o');
    EXPECT_EQ(font["/BaseFont"].asString(), "/AAAAAB+DejaVuSans");
}

TEST(FontObjects, WidthsCoverTheCodesFromFirstToLastWithZeroForUnusedOnes) {
    // A is 65 and C is 67, so the array needs 67 - 65 + 1 = 3 entries. B was not drawn but keeps
    // its place, since a reader finds a width at code minus FirstChar.
    const DrawnFonts drawn = Draw({DejaVuText("AC")});
    ASSERT_EQ(drawn.fonts.size(), 1u);
    const Json::Value& font = drawn.fonts[0];
    EXPECT_EQ(font["/FirstChar"].asInt(), 65);
    EXPECT_EQ(font["/LastChar"].asInt(), 67);
    // DejaVu Sans: A and C are 684 and 698 thousandths wide.
    EXPECT_EQ(Integers(font["/Widths"]), (std::vector<long>{684, 0, 698}));
}

TEST(FontObjects, CharactersOutsideWinAnsiAndTheBulletGoToTheCompositeFont) {
    // WinAnsiEncoding has a code for the bullet (149), yet it moves the whole first text to the
    // composite font. The second text follows because that font already holds a and b. No simple
    // font is ever used, so one dictionary comes out.
    const DrawnFonts drawn = Draw({DejaVuText("a\u2022b"), DejaVuText("ab"), DejaVuText("\u03A9")});
    ASSERT_EQ(drawn.contents.size(), 3u);
    // Once the composite font exists, texts it holds go there; the glyph ids are the codes.
    EXPECT_NE(drawn.contents[0].find("<00440B050045> Tj"), std::string::npos) << drawn.contents[0];
    EXPECT_NE(drawn.contents[1].find("<00440045> Tj"), std::string::npos) << drawn.contents[1];
    ASSERT_EQ(drawn.fonts.size(), 1u);
    const Json::Value& font = drawn.fonts[0];
    EXPECT_EQ(font["/Subtype"].asString(), "/Type0");
    EXPECT_EQ(font["/Encoding"].asString(), "/Identity-H");
    EXPECT_TRUE(font.isMember("/ToUnicode"));
}

TEST(FontObjects, SubsetTagsFollowTheOrderFontsAreWritten) {
    static const std::string liberation = ReadBinary(kLiberationPath);
    const DrawnFonts drawn = Draw({DejaVuText("One"), {TextJson("Two", 10, 40), liberation, "Liberation"}});
    std::vector<std::string> names;
    for (const Json::Value& font : drawn.fonts)
        names.push_back(font["/BaseFont"].asString());
    // Fonts are written in name order: DejaVu, then Liberation.
    EXPECT_EQ(names, (std::vector<std::string>{"/AAAAAB+DejaVuSans", "/AAAAAC+LiberationSans"}));
}

TEST(FontObjects, ACompositeFontHoldingOnlyGlyphZeroHasNoToUnicode) {
    // Unassigned: no installed font can stand in for DejaVu Sans.
    const DrawnFonts drawn = Draw({DejaVuText("\u0378")});
    ASSERT_EQ(drawn.fonts.size(), 1u);
    EXPECT_EQ(drawn.fonts[0]["/Subtype"].asString(), "/Type0");
    // The missing character falls to glyph zero, which carries no characters of its own, so there
    // is nothing a ToUnicode map could say.
    EXPECT_FALSE(drawn.fonts[0].isMember("/ToUnicode"));
    EXPECT_NE(drawn.contents[0].find("<0000> Tj"), std::string::npos);
}

TEST(FontObjects, WithoutEmbeddingNoProgramAndNoTagIsWritten) {
    const DrawnFonts drawn =
        Draw({DejaVuText("Plain"), DejaVuText("\u2022")}, "{\"createOptions\": {\"embedFonts\": false}}");
    // The order of the items matters: "Plain" is encoded before a composite font exists and stays
    // simple, then the bullet brings in the second font. The other way round, the letters of
    // "Plain" would join the composite font and only one dictionary would be written.
    ASSERT_EQ(drawn.fonts.size(), 2u);
    for (const Json::Value& font : drawn.fonts)
        EXPECT_EQ(font["/BaseFont"].asString(), "/DejaVuSans");
    EXPECT_TRUE(ObjectsWithKey(drawn.document.bytes, "FontFile2").empty());
    // The descriptor stays because a viewer needs its metrics to choose a substitute for the
    // absent program.
    EXPECT_FALSE(ObjectsWithKey(drawn.document.bytes, "FontDescriptor").empty());
}

TEST(FontObjects, ItemKeysBecomeTextOperators) {
    // Rotation by 90 is clockwise: the matrix 0 -1 1 0 sends the writing direction down the page,
    // and Tm carries the position that Td sets for upright text. Colour bytes are divided by 255.
    // The fourth fill value, 128, is opacity, which rg cannot express; it goes through the
    // graphics state /GS1.
    const DrawnFonts drawn = Draw(
        {DejaVuText("Turned", ", \"rotate\": 90, \"charSpace\": 1.5, \"wordSpace\": 2, \"renderMode\": 1, "
                              "\"strokeColor\": [255, 0, 0], \"fillColor\": [0, 0, 255, 128]")});
    ASSERT_EQ(drawn.contents.size(), 1u);
    EXPECT_EQ(drawn.contents[0],
              "q\r\n/GS1 gs\r\n1 0 0 RG\r\n0 0 1 rg\r\nBT\r\n1.5 Tc\r\n2 Tw\r\n1 Tr\r\n0 -1 1 0 10 20 "
              "Tm\r\n/FN1 12 Tf\r\n(Turned) Tj\r\nET\r\nQ\r\n");
}

TEST(FontObjects, TextWithoutFontSizeIsSetAtSizeOne) {
    const DrawnFonts drawn = Draw({{"{\"text\": \"x\"}", DejaVu(), "DejaVu"}});
    ASSERT_EQ(drawn.contents.size(), 1u);
    EXPECT_NE(drawn.contents[0].find("/FN1 1 Tf"), std::string::npos) << drawn.contents[0];
}

TEST(FontObjects, AFaceThatForbidsEmbeddingIsWrittenWithoutAProgram) {
    // A copy is patched, since the other tests share the bytes DejaVu() returns. TableRecord gives
    // the directory record, whose byte 8 holds the offset of the table itself.
    static std::string restricted = DejaVu();
    // OS/2 fsType (at byte 8 of the table) 2: restricted licence embedding.
    PutBigEndian(restricted, BigEndian32(restricted, TableRecord(restricted, "OS/2") + 8) + 8, 2, 2);
    const DrawnFonts drawn = Draw({{TextJson("Restricted", 10, 20), restricted, "Restricted"}});
    ASSERT_EQ(drawn.document.finishResult, PDF_OK);
    EXPECT_TRUE(ObjectsWithKey(drawn.document.bytes, "FontFile2").empty());
    ASSERT_EQ(drawn.fonts.size(), 1u);
    EXPECT_EQ(PdfToText(drawn.document.path).substr(0, 10), "Restricted");
}

TEST(FontObjects, ANameKeyedCffFaceMovesToACidFontWhenItsCodesRunOut) {
    static const std::string termes =
        ReadBinary("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf");
    // More distinct glyphs than one byte can select: ASCII, Latin-1 and Latin Extended-A.
    std::vector<std::string> lines;
    std::string line;
    for (char32_t c = 0x21; c <= 0x17F; ++c) {
        // Controls, and the four characters of the range the face has no glyph for.
        if ((c >= 0x7F && c <= 0xA0) || c == 0x138 || c == 0x149 || c == 0x166 || c == 0x167)
            continue;
        if (c < 0x80) {
            line += static_cast<char>(c);
        } else {
            // Two UTF-8 bytes are enough for the rest of the range: U+00E9 gives 0xC0 | 3 = 0xC3
            // and 0x80 | 0x29 = 0xA9.
            line += static_cast<char>(0xC0 | (c >> 6));
            line += static_cast<char>(0x80 | (c & 0x3F));
        }
        // Checked after a whole character, so none is split. Closed lines alone are drawn: eight
        // of them with 287 characters, still more than the 256 values of a byte.
        if (line.size() >= 60) {
            lines.push_back(line);
            line.clear();
        }
    }
    std::vector<TextItem> items;
    double y = 800;
    for (const std::string& text : lines) {
        items.push_back({TextJson(text, 10, y, 9), termes, "Termes"});
        y -= 14;
    }
    const DrawnFonts drawn = Draw(items);
    ASSERT_EQ(drawn.document.finishResult, PDF_OK);
    std::vector<std::string> subtypes;
    for (const Json::Value& font : drawn.fonts)
        subtypes.push_back(font["/Subtype"].asString());
    // The simple font fills up first and keeps what it holds, so both appear. For this face it is
    // the exhausted codes that bring in the composite font, not characters outside WinAnsiEncoding
    // as with DejaVu Sans.
    EXPECT_EQ(subtypes, (std::vector<std::string>{"/Type1", "/Type0"}));
    std::vector<std::string> types;
    for (const FontRow& row : PdfFonts(drawn.document.path))
        types.push_back(row.type);
    EXPECT_EQ(types, (std::vector<std::string>{"Type 1C", "CID Type 0C"}));
    // Every character comes back.
    const std::string text = PdfToText(drawn.document.path);
    for (const std::string& expected : lines)
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
}

TEST(FontObjects, ABareCffFontIsEmbeddedAsType1C) {
    static const std::string cff = TableData(
        ReadBinary("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf"), "CFF ");
    ASSERT_FALSE(cff.empty());
    const DrawnFonts drawn = Draw({{TextJson("Bare CFF font", 10, 20), cff, "Bare"}});
    ASSERT_EQ(drawn.document.finishResult, PDF_OK);
    EXPECT_EQ(PdfToText(drawn.document.path).substr(0, 13), "Bare CFF font");
    const std::vector<FontRow> rows = PdfFonts(drawn.document.path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "Type 1C");
}

TEST(FontObjects, SystemCollectionsKeepTheirFaceIndex) {
    // Without font bytes the name selects a system font. It lives in a collection of several
    // faces, so a lost face index would embed a different one and show in the name.
    const DrawnFonts drawn = Draw({{TextJson("한국어", 10, 20), "", "Noto Sans CJK KR"}});
    ASSERT_EQ(drawn.document.finishResult, PDF_OK);
    const std::vector<FontRow> rows = PdfFonts(drawn.document.path);
    ASSERT_EQ(rows.size(), 1u);
    // The first seven characters are the six-letter subset tag and its plus sign.
    EXPECT_EQ(rows[0].name.substr(7), "NotoSansCJKkr-Regular");
}
