// The pieces of the font objects on their own: codes, width runs, CID sets, ToUnicode text,
// glyph selection, measurement and the cache names of system fonts.
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"
#include "fonts/CompositeFontWriter.h"
#include "fonts/FreeTypeLibrary.h"
#include "fonts/PDFUsedFont.h"
#include "fonts/ToUnicodeMap.h"
#include "fonts/UsedFontsRepository.h"
#include "fonts/WinAnsiEncoding.h"
#include "platform/SystemFonts.h"

#include "SfntBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace kestrel;

namespace {

std::string ReadBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string& DejaVu() {
    static const std::string bytes = ReadBinary("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return bytes;
}

// A used font on DejaVu Sans with its own objects context.
struct DejaVuFont {
    // Declared before font, whose initializer uses both objects; members are destroyed in reverse,
    // so the font goes first.
    ObjectsContext objects;
    FreeTypeLibrary freeType;
    PDFUsedFont font{freeType.OpenFace(reinterpret_cast<const uint8_t*>(DejaVu().data()), DejaVu().size(), 0),
                     objects, true};

    // Runs a text through both steps of showing. The font remembers which glyphs it has handed out
    // and in which of its two fonts, so the result of a call depends on the calls before it.
    IUsedFont::EncodedText Encode(const std::string& utf8) {
        std::vector<GlyphWithCodePoints> glyphs;
        font.TextToGlyphs(utf8, glyphs);
        return font.EncodeGlyphsForShowing(glyphs);
    }
};

} // namespace

TEST(WinAnsiCodes, FollowTheEncodingWithItsGaps) {
    // -1 stands for no code. 23 still maps to itself while 24 falls in a gap, and the no-break
    // space (U+00A0) and superscript two (178) get no code although both are Latin-1 characters.
    const std::pair<char32_t, int> cases[] = {{U'A', 65},    {0x2022, 149}, {0x20AC, 128}, {0x00E9, 233},
                                              {0x0178, 159}, {23, 23},      {24, -1},      {127, -1},
                                              {0x00A0, -1},  {178, -1},     {0x0100, -1},  {0x03A9, -1}};
    for (const auto& [codePoint, code] : cases) {
        const auto found = winansi::CodeFor(codePoint);
        EXPECT_EQ(found ? *found : -1, code) << std::hex << static_cast<unsigned>(codePoint);
    }
}

// Where WinAnsiEncoding names a code otherwise than StandardEncoding, or leaves it unnamed.
TEST(WinAnsiCodes, HaveTheEncodingsGlyphNames) {
    const std::pair<int, const char*> cases[] = {
        {32, "space"},      {39, "quotesingle"}, {65, "A"},       {96, "grave"},
        {127, ""},          {128, "Euro"},       {129, ""},       {130, "quotesinglbase"},
        {145, "quoteleft"}, {146, "quoteright"}, {149, "bullet"}, {160, "space"},
        {173, "hyphen"},    {255, "ydieresis"},  {0, ""},         {31, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(winansi::GlyphNameOf(static_cast<uint8_t>(code)), name) << code;
}

TEST(WidthRuns, LeaveOutTheDefaultAndGroupConsecutiveCids) {
    // Width 600 is the default, so CIDs 0 and 7 drop out and 3 to 5 form one run.
    const auto equal = WidthRuns({{0, 600}, {3, 500}, {4, 500}, {5, 500}, {7, 600}}, 600);
    ASSERT_EQ(equal.size(), 1u);
    EXPECT_EQ(equal[0].firstCid, 3);
    EXPECT_EQ(equal[0].widths, (std::vector<long>{500, 500, 500}));
    // A run is held together by consecutive CIDs, not by equal widths: 500 and 601 share one, and
    // CID 9 starts another because 5 to 8 are absent.
    const auto mixed = WidthRuns({{0, 600}, {3, 500}, {4, 600 + 1}, {9, 200}}, 600);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].widths, (std::vector<long>{500, 601}));
    EXPECT_EQ(mixed[1].firstCid, 9);
    EXPECT_TRUE(WidthRuns({{0, 600}, {1, 600}}, 600).empty());
}

TEST(CidSet, HasOneBitPerCidMostSignificantFirst) {
    // The second argument of Add is the CID; the glyph numbers 10 and 11 leave no trace. CIDs 0
    // and 3 give 1001 0000 = 0x90, and CID 9 is the second bit of the next byte, 0100 0000 = 0x40.
    FontRepresentation representation;
    representation.Add(0, 0, {});
    representation.Add(10, 3, {U'a'});
    representation.Add(11, 9, {U'b'});
    EXPECT_EQ(CidSetBits(representation), std::string("\x90\x40", 2));
}

TEST(ToUnicode, IsWrittenByteForByte) {
    // Glyph zero has no characters and gets no entry, hence 2 beginbfchar for three glyphs.
    // U+1F600 needs a UTF-16 pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give d83d
    // and lower ten bits 0x200 give de00.
    FontRepresentation representation;
    representation.Add(0, 0, {});
    representation.Add(36, 65, {U'A'});
    representation.Add(99, 66, {0x1F600});
    const std::string expected =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n<< /Registry "
        "(Adobe)\n"
        "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\r\nendcodespacerange\n2 beginbfchar\r\n<41> <0041>\n<42> "
        "<d83dde00>\n"
        "endbfchar\r\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
    EXPECT_EQ(ToUnicodeMapText(representation, false), expected);
    // The flag asks for two-byte codes, which widens both the codespace range and the source codes
    // of the entries.
    const std::string composite = ToUnicodeMapText(representation, true);
    EXPECT_NE(composite.find("<0000> <FFFF>\r\n"), std::string::npos);
    EXPECT_NE(composite.find("<0041> <0041>\n"), std::string::npos);
}

TEST(ToUnicode, SplitsEntriesIntoBlocksOfAHundred) {
    FontRepresentation representation;
    // 150 glyphs with a character each need two blocks, 100 and 50, as a CMap allows at most 100
    // entries in one bfchar block.
    for (uint16_t glyph = 1; glyph <= 150; ++glyph)
        representation.Add(glyph, glyph, {static_cast<char32_t>(0x4E00 + glyph)});
    const std::string text = ToUnicodeMapText(representation, true);
    EXPECT_NE(text.find("100 beginbfchar\r\n"), std::string::npos);
    EXPECT_NE(text.find("50 beginbfchar\r\n"), std::string::npos);
}

TEST(GlyphSelection, SimpleUntilATextNeedsTheCompositeFont) {
    // The calls build on one another. "Hello" puts H, e, l and o in the simple font; the bullet
    // then needs the composite font, and e goes there with it because a text is shown in a single
    // font. Later x is in neither font and joins the composite one.
    DejaVuFont dejaVu;
    const auto hello = dejaVu.Encode("Hello");
    EXPECT_FALSE(hello.twoByteCodes);
    EXPECT_EQ(hello.codes, (std::vector<uint16_t>{0x48, 0x65, 0x6C, 0x6C, 0x6F}));
    const auto bullet = dejaVu.Encode("e\u2022");
    EXPECT_TRUE(bullet.twoByteCodes);
    EXPECT_NE(bullet.fontObject, hello.fontObject);
    // Glyphs all in the simple font stay there; a glyph in neither goes to the composite font.
    EXPECT_EQ(dejaVu.Encode("Hole").fontObject, hello.fontObject);
    EXPECT_EQ(dejaVu.Encode("ex").fontObject, bullet.fontObject);
    EXPECT_EQ(dejaVu.Encode("x").fontObject, bullet.fontObject);
    EXPECT_EQ(dejaVu.Encode("").fontObject, 0u);
}

TEST(GlyphSelection, MissingCharactersShowGlyphZero) {
    DejaVuFont dejaVu;
    std::vector<GlyphWithCodePoints> glyphs;
    // False reports the missing character, but the glyph list still has an entry for it, so the
    // text keeps its length.
    EXPECT_FALSE(dejaVu.font.TextToGlyphs("a\u4E00", glyphs));
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].glyph, 0u);
}

TEST(GlyphSelection, MalformedUtf8IsShownAsTheReplacementCharacter) {
    DejaVuFont dejaVu;
    std::vector<GlyphWithCodePoints> glyphs;
    // The literal is split because b is a hexadecimal digit and would be read as part of the
    // escape. The result is false although a real glyph stands in, so false does not imply glyph
    // zero.
    EXPECT_FALSE(dejaVu.font.TextToGlyphs("a\xFF"
                                          "b",
                                          glyphs));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1].codePoints, std::vector<char32_t>{0xFFFD});
    EXPECT_NE(glyphs[1].glyph, 0u); // DejaVu Sans has the replacement character
    EXPECT_EQ(glyphs[2].codePoints, std::vector<char32_t>{U'b'});
}

TEST(Measurement, FollowsTheGlyphBoxesAndAdvances) {
    DejaVuFont dejaVu;
    const TextDimensions none = dejaVu.font.MeasureText("", 12);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    // At size 1000 the results read as thousandths of the em.
    const TextDimensions one = dejaVu.font.MeasureText("H", 1000);
    const TextDimensions two = dejaVu.font.MeasureText("HH", 1000);
    EXPECT_GT(one.width, 500);
    EXPECT_GT(one.height, 700);
    // The second H starts one advance (752 thousandths) further.
    EXPECT_NEAR(two.width - one.width, 752, 1);
    EXPECT_NEAR(dejaVu.font.MeasureText("H", 10).width, one.width / 100, 0.01);
}

TEST(SystemFontCache, StyledRequestsAreCachedUnderTheirStyledNames) {
    ObjectsContext objects;
    DocumentContext document(objects);
    const std::vector<std::string> folders;
    UsedFontsRepository fonts(document, folders);
    SystemFontRequest request;
    request.faceName = "DejaVu Sans";
    request.bold = request.italic = true;
    PDFUsedFont* font = fonts.GetSystemFont(request);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Face().PostScriptName(), "DejaVuSans-BoldOblique");
    // The key is the requested family and style, BoldItalic, not the face's own BoldOblique. No
    // font bytes are passed, so the match can come only from the cache.
    EXPECT_EQ(fonts.GetFontForFile(nullptr, 0, "DejaVu Sans-BoldItalic", font->Face().FaceIndex()), font);
    EXPECT_EQ(fonts.GetSystemFont(request), font);
    request.italic = false;
    EXPECT_EQ(StyledFontName(request), "DejaVu Sans-Bold");
    request.faceName.clear();
    EXPECT_EQ(fonts.GetSystemFont(request), nullptr);
}

TEST(SystemFontCache, ScriptsPickAFaceThatCoversThem) {
    ObjectsContext objects;
    DocumentContext document(objects);
    const std::vector<std::string> folders;
    UsedFontsRepository fonts(document, folders);
    SystemFontRequest request;
    // No family matches the name, so the character set has to decide which installed face is
    // taken.
    request.faceName = "Some Family Nobody Has";
    request.charSet = 128; // Japanese
    PDFUsedFont* font = fonts.GetSystemFont(request);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->Face().GlyphForCodePoint(0x65E5), 0u); // 日
}

TEST(SymbolFonts, LookUpCharactersBelow256InThePrivateUsePage) {
    // DejaVu Sans with every character map relabelled Microsoft symbol (3, 0): no Unicode map is left.
    std::string symbol = DejaVu();
    // The cmap table has its number of maps at byte 2 and 8-byte records from byte 4, each
    // starting with platform and encoding. The subtable offsets after them stay untouched, so the
    // relabelled maps still lead to glyphs.
    const size_t cmap = texttest::BigEndian32(symbol, texttest::TableRecord(symbol, "cmap") + 8);
    const size_t maps =
        (static_cast<uint8_t>(symbol[cmap + 2]) << 8) | static_cast<uint8_t>(symbol[cmap + 3]);
    for (size_t i = 0; i < maps; ++i) {
        texttest::PutBigEndian(symbol, cmap + 4 + 8 * i, 3, 2);
        texttest::PutBigEndian(symbol, cmap + 6 + 8 * i, 0, 2);
    }
    FreeTypeLibrary freeType;
    const auto face = freeType.OpenFace(reinterpret_cast<const uint8_t*>(symbol.data()), symbol.size(), 0);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->IsSymbolic());
    // "A" is looked up as U+F041, which the face does not map; U+03A9 is looked up as it is.
    EXPECT_EQ(face->GlyphForCodePoint(U'A'), 0u);
    EXPECT_NE(face->GlyphForCodePoint(0x03A9), 0u);
}
