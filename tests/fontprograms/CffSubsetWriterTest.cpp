/*
 * Subsets real and hand-built CFF fonts and compares the result with its source. A typical test
 * finds the CFF data in a font file, fills a CffSubsetRequest and runs WriteCffSubset. It then
 * opens the written program with FreeType to compare names, codes or pixels, and hands a wrapped
 * copy to external font checkers. Name-keyed output, CID-keyed output and conversion from the
 * first to the second are covered, as well as requests that must be refused.
 */
#include "CffSubsetWriter.h"
#include "CffAssembler.h"
#include "FontProgramQueries.h"
#include "FontTestSupport.h"
#include "GlyphRaster.h"
#include FT_CID_H
#include "OpenTypeWrapper.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <cstdio>

using namespace kestrel::fontprograms;
using namespace fonttest;

namespace {

// Maps each character to its glyph in text order. Repeated characters give repeated glyph ids, so
// the subset writer is also fed duplicates.
std::vector<uint16_t> GlyphsOfText(const RasterFace& face, const std::u32string& text) {
    std::vector<uint16_t> glyphs;
    for (char32_t c : text) {
        glyphs.push_back(static_cast<uint16_t>(face.GlyphOfChar(c)));
    }
    return glyphs;
}

// Every kept glyph of the subset draws exactly as the source glyph it came from. FreeType addresses the
// glyphs of a bare CID-keyed CFF by CID.
void ExpectSameRendering(const RasterFace& source, const CffSubset& subset) {
    RasterFace written(subset.program);
    // A fatal assertion in a helper leaves just the helper; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(written.Ok());
    FT_Bool cidKeyed = 0;
    FT_Get_CID_Is_Internally_CID_Keyed(written.Face(), &cidKeyed);
    // For a bare CID-keyed CFF, FreeType derives its glyph count from the highest CID, so
    // comparing it with the number of kept glyphs would fail whenever CIDs have gaps.
    if (!cidKeyed) {
        EXPECT_EQ(written.GlyphCount(), static_cast<long>(subset.glyphs.size()));
    }
    for (const CffKeptGlyph& glyph : subset.glyphs) {
        // For example, a glyph kept as subset glyph 2 with CID 700 is rendered as 700 in a
        // CID-keyed program and as 2 in a name-keyed one.
        unsigned writtenGlyph = cidKeyed ? glyph.cid : glyph.subsetGlyphId;
        EXPECT_EQ(DifferingPixels(source.Render(glyph.sourceGlyphId), written.Render(writtenGlyph)), 0u)
            << "source glyph " << glyph.sourceGlyphId;
    }
}

// The external checkers read sfnt-based files, so the bare CFF is wrapped in an OpenType file
// first. The wrapper is told the number of kept glyphs, which must match the CFF.
void ExpectCheckersAcceptCff(const std::string& name, const CffSubset& subset) {
    std::vector<uint8_t> wrapped =
        WrapCffInOpenType(subset.program, static_cast<uint16_t>(subset.glyphs.size()));
    ExpectCheckersAccept(WriteTempFile(name + ".otf", wrapped));
}

// A font file for the name-keyed tests. The label also serves as test name and temporary file
// name, so it must be unique.
struct NameKeyedCase {
    const char* label;
    const char* path;
    // How much smaller than the source CFF the subset must be.
    size_t minimumShrinkFactor;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NameKeyedCase& param, std::ostream* out) {
    *out << param.label;
}

class NameKeyedSubsetTest : public testing::TestWithParam<NameKeyedCase> {};

TEST_P(NameKeyedSubsetTest, KeepsNamesAndOutlines) {
    std::vector<uint8_t> file = ReadFile(GetParam().path);
    ASSERT_FALSE(file.empty()) << GetParam().path;
    RasterFace source(file);
    // A view into file, not a copy, so file must outlive it and stay unchanged.
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);

    CffSubsetRequest request;
    request.glyphIds = GlyphsOfText(source, U"Quick brown fox, \u00e9t\u00e9 \u00c5ngstr\u00f6m fi 1234");
    request.fontName = "AAAAAB+Subset";
    CffSubset subset;
    ASSERT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::Ok);
    // Multiplying the subset size avoids the rounding of an integer division: with a factor of 15,
    // a 150,000-byte CFF needs a subset below 10,000 bytes.
    EXPECT_LT(subset.program.size() * GetParam().minimumShrinkFactor, cff.size);
    std::printf("%s: CFF %zu -> %zu bytes\n", GetParam().label, cff.size, subset.program.size());
    ASSERT_FALSE(subset.glyphs.empty());
    // The request is built from the text alone, yet the subset must start with .notdef, which CFF
    // requires as glyph 0.
    EXPECT_EQ(subset.glyphs[0].name, ".notdef");
    for (const CffKeptGlyph& glyph : subset.glyphs) {
        EXPECT_EQ(glyph.name, source.NameOfGlyph(glyph.sourceGlyphId));
    }
    ExpectSameRendering(source, subset);
    RasterFace written(subset.program);
    // The requested name must replace the one in the source font.
    EXPECT_STREQ(FT_Get_Postscript_Name(written.Face()), "AAAAAB+Subset");
    ExpectCheckersAcceptCff(GetParam().label, subset);
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, NameKeyedSubsetTest,
                         testing::Values(NameKeyedCase{"NimbusRoman", paths::kNimbusRomanOtf, 15},
                                         NameKeyedCase{"TexGyreTermes", paths::kTexGyreTermes, 15}),
                         [](const testing::TestParamInfo<NameKeyedCase>& param) {
                             // GoogleTest builds the test name from this, so labels may hold just
                             // letters, digits and underscores.
                             return param.param.label;
                         });

TEST(CffSubset, WritesTheRequestedCodesAsBuiltInEncoding) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusSansOtf);
    RasterFace source(file);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    const uint16_t a = static_cast<uint16_t>(source.GlyphOfChar('a'));
    const uint16_t euro = static_cast<uint16_t>(source.GlyphOfChar(0x20AC));
    CffSubsetRequest request;
    // No glyphIds are given, so the codes alone must bring in their glyphs. Two codes, 0x41 and
    // 0x42, share one glyph.
    request.codes = {{0x41, a}, {0x80, euro}, {0x42, a}};
    CffSubset subset;
    ASSERT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::Ok);
    RasterFace written(subset.program);
    // Selects the font's own encoding. Otherwise a lookup of 0x41 could go through a Unicode
    // charmap and mean the letter A, while here the code must lead to the glyph named "a".
    ASSERT_EQ(FT_Select_Charmap(written.Face(), FT_ENCODING_ADOBE_CUSTOM), 0);
    unsigned subsetA = written.GlyphOfChar(0x41);
    EXPECT_NE(subsetA, 0u);
    EXPECT_EQ(written.GlyphOfChar(0x42), subsetA);
    EXPECT_EQ(written.NameOfGlyph(subsetA), "a");
    EXPECT_EQ(written.NameOfGlyph(written.GlyphOfChar(0x80)), "Euro");
    // A code that was not requested must lead to glyph 0.
    EXPECT_EQ(written.GlyphOfChar(0x43), 0u);
}

TEST(CffSubset, TurnsANameKeyedFontIntoACidKeyedOne) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusSansOtf);
    RasterFace source(file);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    CffSubsetRequest request;
    request.kind = CffSubsetKind::CidKeyed;
    request.glyphIds = GlyphsOfText(source, U"Identity \u00fc");
    CffSubset subset;
    ASSERT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::Ok);
    for (const CffKeptGlyph& glyph : subset.glyphs) {
        // A name-keyed source has no CIDs, so each glyph takes its source glyph id as CID. Text
        // that refers to glyphs by source id therefore needs no renumbering.
        EXPECT_EQ(glyph.cid, glyph.sourceGlyphId);
    }
    // The result is read back twice, by the project's own reader and by FreeType, so that one
    // reader's mistake cannot hide a writer's.
    CffFaceInfo info;
    ASSERT_EQ(ReadCffFaceInfo(Span(subset.program), info), FontProgramStatus::Ok);
    EXPECT_TRUE(info.cidKeyed);
    EXPECT_EQ(info.registry, "Adobe");
    EXPECT_EQ(info.ordering, "Identity");
    RasterFace written(subset.program);
    FT_Bool isCid = 0;
    EXPECT_EQ(FT_Get_CID_Is_Internally_CID_Keyed(written.Face(), &isCid), 0);
    EXPECT_TRUE(isCid);
    ExpectSameRendering(source, subset);
    ExpectCheckersAcceptCff("NimbusSansCid", subset);
}

// One face of the font collection, chosen by its index in the file.
struct CjkCase {
    const char* label;
    unsigned faceIndex;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CjkCase& param, std::ostream* out) {
    *out << param.label;
}

class CjkSubsetTest : public testing::TestWithParam<CjkCase> {};

// Fifty characters of Japanese text, Latin and punctuation from a 65,535-glyph collection face.
const std::u32string kCjkText = U"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3092\u66f8\u304f\u3002\u6f22\u5b57"
                                U"\u3001\u3072\u3089\u304c\u306a\u3001\u30ab\u30bf\u30ab\u30ca\u3002\u4e2d"
                                U"\u6587\u548c\u97d3\u56fd\u8a9e\u3082\uff01Kestrel PDF \u5b57\u4f53\u5d4c"
                                U"\u5165\u6d4b\u8bd5";

TEST_P(CjkSubsetTest, IsSmallFastAndKeepsCids) {
    std::vector<uint8_t> file = ReadFile(paths::kNotoSansCjk);
    ASSERT_FALSE(file.empty());
    RasterFace source(file, GetParam().faceIndex);
    ASSERT_TRUE(source.Ok());
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), GetParam().faceIndex, cff), FontProgramStatus::Ok);
    CffFaceInfo info;
    ASSERT_EQ(ReadCffFaceInfo(cff, info), FontProgramStatus::Ok);
    // Must hold before the loop below, which looks up the source CIDs in info.cids.
    ASSERT_TRUE(info.cidKeyed);

    CffSubsetRequest request;
    request.kind = CffSubsetKind::CidKeyed;
    request.glyphIds = GlyphsOfText(source, kCjkText);
    CffSubset subset;
    // The time is printed but not asserted, so a slow machine or an instrumented build does not
    // fail the test.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::Ok);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Noto CJK face %u: %zu glyphs, CFF %zu -> %zu bytes in %.3f s\n", GetParam().faceIndex,
                subset.glyphs.size(), cff.size, subset.program.size(), seconds);
    // Only the called subroutines remain, so a few dozen glyphs take kilobytes of a 15 MB font.
    EXPECT_LT(subset.program.size() * 1000, cff.size);
    // A source that already has CIDs must keep them, unlike a converted name-keyed font, where the
    // glyph id becomes the CID.
    for (const CffKeptGlyph& glyph : subset.glyphs) {
        EXPECT_EQ(glyph.cid, info.cids[glyph.sourceGlyphId]);
    }
    ExpectSameRendering(source, subset);
    ExpectCheckersAcceptCff(GetParam().label, subset);

    // The reverse conversion is refused: a CID-keyed source has no glyph names to write. This
    // comes last because it passes the same subset object again.
    CffSubsetRequest simple = request;
    simple.kind = CffSubsetKind::NameKeyed;
    EXPECT_EQ(WriteCffSubset(cff, simple, subset), FontProgramStatus::InvalidRequest);
}

INSTANTIATE_TEST_SUITE_P(NotoCjk, CjkSubsetTest, testing::Values(CjkCase{"JP", 0}, CjkCase{"SC", 2}),
                         [](const testing::TestParamInfo<CjkCase>& param) { return param.param.label; });

// Assembles a Type 2 charstring from a readable list. For example, {10, 700, kRlineto} becomes the
// encoded numbers 10 and 700 followed by the operator byte 5. Operands must stay below 1000, or
// they would be taken for operators.
std::vector<uint8_t> Charstring(std::initializer_list<int> numbersAndOperators) {
    // Values from 1000 up stand for operators (value - 1000); everything else is a number.
    std::vector<uint8_t> out;
    for (int item : numbersAndOperators) {
        if (item >= 1000) {
            out.push_back(static_cast<uint8_t>(item - 1000));
        } else {
            EncodeCffInteger(out, item);
        }
    }
    return out;
}

// Type 2 operator codes with 1000 added, as Charstring expects.
constexpr int kRlineto = 1005, kCallsubr = 1010, kReturn = 1011, kEndchar = 1014, kRmoveto = 1021;
constexpr int kCallgsubr = 1029;

// A CID-keyed font whose one global subroutine calls local subroutine 1, a different shape in each of
// the two Font DICTs. The first Font DICT's glyph also calls its local subroutine 0, so renumbering would
// need two different numbers in the one shared call: the subset must keep the numbers instead.
std::vector<uint8_t> SharedGlobalSubrFont(std::vector<std::vector<uint8_t>>& storage) {
    // The spans made below point into storage, so it is filled completely first and must not grow
    // before the font is assembled. Type 2 adds a bias of 107 to subroutine numbers in small
    // indexes: operand -107 calls subroutine 0 and -106 calls subroutine 1.
    storage = {
        Charstring({kEndchar}),
        Charstring({-107, kCallsubr, -107, kCallgsubr, kEndchar}),
        Charstring({-107, kCallgsubr, kEndchar}),
        Charstring({-106, kCallsubr, kReturn}),
        Charstring({100, 100, kRmoveto, 300, 0, kRlineto, 0, 300, kRlineto, -300, 0, kRlineto, kReturn}),
        Charstring({50, 50, kRmoveto, 200, 0, kRlineto, 0, 600, kRlineto, kReturn}),
        Charstring({0, 0, kRmoveto, 10, 700, kRlineto, 30, 0, kRlineto, kReturn}),
        {'A', 'd', 'o', 'b', 'e'},
        {'I', 'd', 'e', 'n', 't', 'i', 't', 'y'},
    };
    auto span = [&](size_t i) { return ByteSpan(storage[i].data(), storage[i].size()); };
    CffAssembly assembly;
    assembly.name = "SharedGlobal";
    assembly.cidKeyed = true;
    assembly.topDict = {MakeCffDictEntry(0x0C1E, {391, 392, 0}), MakeCffDictEntry(0x0C22, {3})};
    // CFF has 391 standard strings, numbered from 0, so these two become strings 391 and 392, the
    // numbers used in the Top DICT above.
    assembly.strings = {span(7), span(8)};
    assembly.globalSubrs = {span(3)};
    assembly.charset = {0, 0, 1, 0, 2};
    assembly.fdSelect = {3, 0, 2, 0, 0, 0, 0, 2, 1, 0, 3};
    assembly.charStrings = {span(0), span(1), span(2)};
    assembly.fontDicts.resize(2);
    // Subroutine 0 is the same in both Font DICTs and subroutine 1 differs. Dropping unused ones
    // would keep 1 as 1 in the first, where 0 is called too, but turn it into 0 in the second. The
    // single shared call cannot hold both numbers.
    assembly.fontDicts[0].privateDict.subrs = {span(6), span(4)};
    assembly.fontDicts[1].privateDict.subrs = {span(6), span(5)};
    return AssembleCff(assembly);
}

TEST(CffSubset, KeepsSubroutineNumbersWhenACallReachesSeveralFontDicts) {
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t> font = SharedGlobalSubrFont(storage);
    RasterFace source(font);
    ASSERT_TRUE(source.Ok());
    CffSubsetRequest request;
    request.kind = CffSubsetKind::CidKeyed;
    request.glyphIds = {1, 2};
    CffSubset subset;
    ASSERT_EQ(WriteCffSubset(Span(font), request, subset), FontProgramStatus::Ok);
    RasterFace written(subset.program);
    for (unsigned cid : {1u, 2u}) {
        GlyphBitmap original = source.Render(cid);
        // Two empty bitmaps would also compare equal, so the source glyph must really draw
        // something.
        EXPECT_GT(original.width * original.rows, 0u);
        EXPECT_EQ(DifferingPixels(original, written.Render(cid)), 0u) << "CID " << cid;
    }
    ExpectCheckersAcceptCff("shared-global", subset);
}

TEST(CffSubset, RejectsGlyphIdsBeyondTheFont) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusRomanOtf);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    CffSubsetRequest request;
    // A glyph id past the end must make the request fail rather than be skipped.
    request.glyphIds = {60000};
    CffSubset subset;
    EXPECT_EQ(WriteCffSubset(cff, request, subset), FontProgramStatus::InvalidRequest);
}

} // namespace
