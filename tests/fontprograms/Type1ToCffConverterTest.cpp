/*
 * Turns Type 1 fonts into bare CFF programs and holds the result against the source font, with
 * FreeType drawing both. Glyphs are paired by name, so the two fonts may number them differently,
 * but the names the converter reports must follow the order in the written program. An empty
 * request converts the whole font with its own encoding, while a filled one selects glyphs, codes
 * and a font name. Wrapped as OpenType, the output for whole fonts, subsets and seeds also goes
 * through the font checkers.
 */
#include "Type1ToCffConverter.h"
#include "FontProgramQueries.h"
#include "FontTestSupport.h"
#include "GlyphRaster.h"
#include "OpenTypeWrapper.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>

using namespace kestrel::fontprograms;
using namespace fonttest;

namespace {

// The converted outlines are the same points, so renderings match; the tolerance only absorbs rounding
// differences between FreeType's Type 1 and CFF engines in a few edge pixels.
constexpr int kGreyTolerance = 8;
// A share of the whole bitmap, blank pixels included, so the allowance grows with the size of the
// drawn glyph.
constexpr double kMaxDifferingShare = 0.005;

// Walks the converted font by glyph index and finds each partner in the Type 1 face by name. A
// step above 1 samples: 7 compares glyphs 0, 7, 14 and so on. A failed ASSERT leaves only this
// helper, so the calling test carries on after it.
void ExpectSameRenderingByName(const RasterFace& type1, const Type1CffFont& cff, size_t step = 1) {
    RasterFace written(cff.program);
    ASSERT_TRUE(written.Ok());
    EXPECT_EQ(written.FormatName(), "CFF");
    for (size_t gid = 0; gid < cff.glyphNames.size(); gid += step) {
        const std::string& name = cff.glyphNames[gid];
        // Index and name must mean the same glyph before anything is drawn, or the pixel
        // comparison below would set two different glyphs side by side.
        ASSERT_EQ(written.NameOfGlyph(static_cast<unsigned>(gid)), name);
        if (name == ".notdef") {
            continue;
        }
        GlyphBitmap original = type1.Render(type1.GlyphOfName(name));
        GlyphBitmap converted = written.Render(static_cast<unsigned>(gid));
        // The cast drops the fraction and the added 1 keeps small bitmaps from needing an exact
        // match: 500 pixels give 2.5, so up to 3 may differ, and an empty bitmap still allows 1.
        size_t allowed = static_cast<size_t>(kMaxDifferingShare * original.pixels.size()) + 1;
        EXPECT_LE(DifferingPixels(original, converted, kGreyTolerance), allowed) << name;
    }
}

// The checkers read complete OpenType files, not bare CFF, hence the wrapping. The glyph count is
// narrowed to 16 bits because OpenType stores it in that width.
void ExpectCheckersAcceptCff(const std::string& name, const Type1CffFont& font) {
    std::vector<uint8_t> wrapped =
        WrapCffInOpenType(font.program, static_cast<uint16_t>(font.glyphNames.size()));
    ExpectCheckersAccept(WriteTempFile(name + ".otf", wrapped));
}

struct Type1Case {
    const char* label;
    const char* path;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Type1Case& param, std::ostream* out) {
    *out << param.label;
}

class Type1ConversionTest : public testing::TestWithParam<Type1Case> {};

TEST_P(Type1ConversionTest, WholeFontDrawsLikeTheType1) {
    std::vector<uint8_t> file = ReadFile(GetParam().path);
    ASSERT_FALSE(file.empty()) << GetParam().path;
    RasterFace type1(file);
    ASSERT_EQ(type1.FormatName(), "Type 1");
    Type1CffFont cff;
    // The empty request names no glyphs and stands for the whole font, which the glyph count below
    // confirms.
    ASSERT_EQ(ConvertType1ToCff(Span(file), {}, cff), FontProgramStatus::Ok);
    EXPECT_EQ(static_cast<long>(cff.glyphNames.size()), type1.GlyphCount());
    ExpectSameRenderingByName(type1, cff);
    ExpectCheckersAcceptCff(GetParam().label, cff);
}

// Aacute and ccedilla are accented letters, which a Type 1 font can assemble from a base letter
// and an accent. If a part were lost on the way into the subset, the rendering comparison would
// show it.
TEST_P(Type1ConversionTest, SubsetKeepsRequestedGlyphsAndAccentParts) {
    std::vector<uint8_t> file = ReadFile(GetParam().path);
    RasterFace type1(file);
    Type1ToCffRequest request;
    request.glyphNames = {"H", "e", "l", "o", "Aacute", "ccedilla", "fi"};
    request.fontName = "AAAAAC+Converted";
    Type1CffFont cff;
    ASSERT_EQ(ConvertType1ToCff(Span(file), request, cff), FontProgramStatus::Ok);
    // CFF requires .notdef as glyph 0, so it has to be there although the request does not list
    // it.
    EXPECT_EQ(cff.glyphNames.front(), ".notdef");
    for (const std::string& name : request.glyphNames) {
        EXPECT_NE(std::find(cff.glyphNames.begin(), cff.glyphNames.end(), name), cff.glyphNames.end())
            << name;
    }
    // The subset must stay under a tenth of the source: a file of 100,000 bytes allows at most
    // 9,999.
    EXPECT_LT(cff.program.size() * 10, file.size());
    ExpectSameRenderingByName(type1, cff);
    RasterFace written(cff.program);
    EXPECT_STREQ(FT_Get_Postscript_Name(written.Face()), "AAAAAC+Converted");
    ExpectCheckersAcceptCff(std::string(GetParam().label) + "-subset", cff);
}

// The lambda makes the label the last part of the test's name. GoogleTest takes only letters,
// digits and underscores there, and each label must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(UrwBase35, Type1ConversionTest,
                         testing::Values(Type1Case{"NimbusRomanT1", paths::kNimbusRomanT1},
                                         Type1Case{"NimbusSansPfb", paths::kNimbusSansPfb},
                                         Type1Case{"UrwBookmanT1", paths::kUrwBookmanT1}),
                         [](const testing::TestParamInfo<Type1Case>& param) { return param.param.label; });

// Every Type 1 font of the package converts, symbol and dingbat fonts with their own encodings included.
TEST(Type1Conversion, ConvertsEveryUrwFont) {
    size_t converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(paths::kUrwType1Folder)) {
        if (entry.path().extension() != ".t1") {
            continue;
        }
        std::vector<uint8_t> file = ReadFile(entry.path().string());
        RasterFace type1(file);
        Type1CffFont cff;
        ASSERT_EQ(ConvertType1ToCff(Span(file), {}, cff), FontProgramStatus::Ok) << entry.path();
        ExpectSameRenderingByName(type1, cff, 7);
        ++converted;
    }
    // Without this count the test would pass on an empty folder, since the loop would have nothing
    // to check.
    EXPECT_EQ(converted, 35u);
}

// The hex form (PFA) of a PFB, made here: clear text, the binary part in hex lines, the trailer.
std::vector<uint8_t> PfbToPfa(const std::vector<uint8_t>& pfb) {
    std::vector<uint8_t> pfa;
    size_t position = 0;
    const char* digits = "0123456789abcdef";
    // A segment starts with six bytes: 0x80, a type (1 text, 2 binary, 3 end) and the data length.
    // The end marker, a header cut short or a missing 0x80 stops the loop.
    while (position + 6 <= pfb.size() && pfb[position] == 0x80 && pfb[position + 1] != 3) {
        uint8_t type = pfb[position + 1];
        // The lowest byte comes first, so 34 12 00 00 in hex gives 0x1234, or 4660. Widening to
        // size_t before shifting keeps a high top byte out of the sign bit of an int.
        size_t length = size_t(pfb[position + 2]) | (size_t(pfb[position + 3]) << 8) |
                        (size_t(pfb[position + 4]) << 16) | (size_t(pfb[position + 5]) << 24);
        position += 6;
        // The second bound stops at the end of the data when a segment claims more than is left;
        // position then lies past the end and the outer loop finishes.
        for (size_t i = 0; i < length && position + i < pfb.size(); ++i) {
            uint8_t byte = pfb[position + i];
            if (type == 1) {
                pfa.push_back(byte == '\r' ? '\n' : byte);
                continue;
            }
            // High half first, so the byte 0xAF becomes the two characters "af". A line break
            // follows every 32 bytes, which makes lines of 64 digits.
            pfa.push_back(static_cast<uint8_t>(digits[byte >> 4]));
            pfa.push_back(static_cast<uint8_t>(digits[byte & 15]));
            if (i % 32 == 31) {
                pfa.push_back('\n');
            }
        }
        position += length;
    }
    return pfa;
}

// The fuzz seeds are small hand-written Type 1 fonts whose glyphs use flex, hint replacement, div and
// seac, in PFA, PFB and binary form, with encrypted and plain charstrings.
TEST(Type1Conversion, HandlesFlexHintReplacementDivAndSeac) {
    size_t seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(FONTPROGRAMS_SEED_DIR "/fontprograms_type1")) {
        const std::string name = entry.path().filename().string();
        std::vector<uint8_t> file = ReadFile(entry.path().string());
        ASSERT_FALSE(file.empty()) << name;
        ++seeds;
        RasterFace type1(file);
        ASSERT_EQ(type1.FormatName(), "Type 1");
        Type1CffFont cff;
        ASSERT_EQ(ConvertType1ToCff(Span(file), {}, cff), FontProgramStatus::Ok);
        EXPECT_EQ(cff.glyphNames.size(), 5u);
        ExpectSameRenderingByName(type1, cff);
        ExpectCheckersAcceptCff(std::string("seed-") + name, cff);
        // The whole font keeps its own encoding.
        RasterFace written(cff.program);
        // FreeType offers a font's built-in encoding as the Adobe custom charmap, which must be
        // selected before codes are looked up in it.
        ASSERT_EQ(FT_Select_Charmap(written.Face(), FT_ENCODING_ADOBE_CUSTOM), 0);
        // Adobe's standard encoding has grave at code 193, so finding Aacute there shows that the
        // font's own table came through.
        EXPECT_EQ(written.NameOfGlyph(written.GlyphOfChar(193)), "Aacute");
        EXPECT_EQ(written.NameOfGlyph(written.GlyphOfChar(97)), "a");
    }
    EXPECT_EQ(seeds, 5u);
}

TEST(Type1Conversion, ReadsHexPfaLikeBinaryPfb) {
    std::vector<uint8_t> pfb = ReadFile(paths::kNimbusSansPfb);
    std::vector<uint8_t> pfa = PfbToPfa(pfb);
    Type1ToCffRequest request;
    request.glyphNames = {"K", "e", "s", "t", "r", "l"};
    Type1CffFont fromPfb;
    Type1CffFont fromPfa;
    ASSERT_EQ(ConvertType1ToCff(Span(pfb), request, fromPfb), FontProgramStatus::Ok);
    ASSERT_EQ(ConvertType1ToCff(Span(pfa), request, fromPfa), FontProgramStatus::Ok);
    // Both runs share one request, so the form of the input is the only difference and the output
    // must match byte for byte.
    EXPECT_EQ(fromPfa.program, fromPfb.program);
}

TEST(Type1Conversion, WritesRequestedCodesAsBuiltInEncoding) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusRomanT1);
    Type1ToCffRequest request;
    request.glyphNames = {"A"};
    // Euro and eacute appear only here and not in glyphNames, so a glyph named by a code alone
    // must also be brought into the subset.
    request.codes = {{0x41, "A"}, {0x80, "Euro"}, {0xE9, "eacute"}};
    Type1CffFont cff;
    ASSERT_EQ(ConvertType1ToCff(Span(file), request, cff), FontProgramStatus::Ok);
    RasterFace written(cff.program);
    ASSERT_EQ(FT_Select_Charmap(written.Face(), FT_ENCODING_ADOBE_CUSTOM), 0);
    EXPECT_EQ(written.NameOfGlyph(written.GlyphOfChar(0x80)), "Euro");
    EXPECT_EQ(written.NameOfGlyph(written.GlyphOfChar(0xE9)), "eacute");
    EXPECT_EQ(written.NameOfGlyph(written.GlyphOfChar(0x41)), "A");
}

TEST(Type1Conversion, RejectsUnknownGlyphNames) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusRomanT1);
    Type1ToCffRequest request;
    request.glyphNames = {"no-such-glyph"};
    Type1CffFont cff;
    // One name the font lacks fails the call; it is not silently dropped from the subset.
    EXPECT_EQ(ConvertType1ToCff(Span(file), request, cff), FontProgramStatus::InvalidRequest);
}

TEST(Type1Conversion, ReportsNamesAndEncoding) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusRomanT1);
    RasterFace type1(file);
    Type1FaceInfo info;
    ASSERT_EQ(ReadType1FaceInfo(Span(file), info), FontProgramStatus::Ok);
    EXPECT_EQ(info.fontName, FT_Get_Postscript_Name(type1.Face()));
    // The loop below compares by index, so the list has to be as long as the face's glyph count
    // and in the same order.
    ASSERT_EQ(static_cast<long>(info.glyphNames.size()), type1.GlyphCount());
    for (size_t glyph = 0; glyph < info.glyphNames.size(); ++glyph) {
        EXPECT_EQ(info.glyphNames[glyph], type1.NameOfGlyph(static_cast<unsigned>(glyph)));
    }
    EXPECT_TRUE(info.standardEncoding);
}

} // namespace
