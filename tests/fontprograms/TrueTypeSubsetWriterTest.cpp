/*
 * Exercises WriteTrueTypeSubset on installed fonts and on a collection assembled in memory. The
 * rendering checks open source and subset as RasterFace objects and compare glyphs under the same
 * id, which works because the subset keeps the ids and leaves empty slots for glyphs it drops.
 * Other tests cover composite components, the file checksum, the loca format and the status codes
 * for requests that cannot be met.
 */
#include "TrueTypeSubsetWriter.h"
#include "FontTestSupport.h"
#include "GlyphRaster.h"
#include "SfntFace.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

using namespace kestrel::fontprograms;
using namespace fonttest;

namespace {

// One font for the parameterised test. The text is its label in listings and in the generated test
// name; the characters to keep come from kMixedText.
struct TrueTypeCase {
    const char* path;
    const char* text; // characters whose glyphs are kept
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TrueTypeCase& param, std::ostream* out) {
    *out << param.text;
}

std::vector<uint16_t> GlyphsOfText(const RasterFace& face, const std::u32string& text) {
    std::vector<uint16_t> glyphs;
    for (char32_t c : text) {
        glyphs.push_back(static_cast<uint16_t>(face.GlyphOfChar(c)));
    }
    return glyphs;
}

class TrueTypeSubsetTest : public testing::TestWithParam<TrueTypeCase> {};

// Composite glyphs (accented capitals in DejaVu) pull their components in.
const std::u32string kMixedText = U"Hello, \u00c4\u00d1\u00fa\u01c5 world \u1e2f!";

TEST_P(TrueTypeSubsetTest, KeepsGlyphIdsAndRendersLikeTheOriginal) {
    std::vector<uint8_t> original = ReadFile(GetParam().path);
    ASSERT_FALSE(original.empty()) << GetParam().path;
    RasterFace source(original);
    ASSERT_TRUE(source.Ok());
    std::vector<uint16_t> glyphs = GlyphsOfText(source, kMixedText);

    TrueTypeSubset subset;
    ASSERT_EQ(WriteTrueTypeSubset(Span(original), 0, glyphs, subset), FontProgramStatus::Ok);
    // The subset has to be smaller than a fifth of the source.
    EXPECT_LT(subset.program.size() * 5, original.size());
    EXPECT_EQ(subset.keptGlyphs.front(), 0);
    // Ids are unchanged and the font ends at the last kept one, so keeping 0, 36 and 68 would give
    // 69 glyphs.
    EXPECT_EQ(subset.glyphCount, subset.keptGlyphs.back() + 1);

    RasterFace written(subset.program);
    ASSERT_TRUE(written.Ok());
    EXPECT_EQ(written.GlyphCount(), subset.glyphCount);
    // Runs over the kept list, not the requested one, so components pulled in by composites are
    // compared as well.
    for (uint16_t glyph : subset.keptGlyphs) {
        EXPECT_EQ(DifferingPixels(source.Render(glyph), written.Render(glyph)), 0u) << "glyph " << glyph;
    }
    // The reduced cmap still finds every kept character, as a simple font needs.
    for (char32_t c : kMixedText) {
        // The expected value is the source's own answer, so a character it lacks must give 0 in
        // both.
        EXPECT_EQ(written.GlyphOfChar(c), source.GlyphOfChar(c)) << "U+" << std::hex << unsigned(c);
    }
    ExpectCheckersAccept(WriteTempFile("subset.ttf", subset.program));
}

// The label becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(DebianFonts, TrueTypeSubsetTest,
                         testing::Values(TrueTypeCase{paths::kDejaVuSans, "dejavu"},
                                         TrueTypeCase{paths::kLiberationSerif, "liberation"}),
                         [](const testing::TestParamInfo<TrueTypeCase>& param) { return param.param.text; });

TEST(TrueTypeSubset, PullsInCompositeComponents) {
    std::vector<uint8_t> original = ReadFile(paths::kDejaVuSans);
    RasterFace source(original);
    uint16_t adieresis = static_cast<uint16_t>(source.GlyphOfChar(0xC4));
    uint16_t a = static_cast<uint16_t>(source.GlyphOfChar('A'));
    TrueTypeSubset subset;
    ASSERT_EQ(WriteTrueTypeSubset(Span(original), 0, {adieresis}, subset), FontProgramStatus::Ok);
    EXPECT_NE(std::find(subset.keptGlyphs.begin(), subset.keptGlyphs.end(), a), subset.keptGlyphs.end());
    // Glyph 0 and the requested glyph already make two, so a larger count means that components
    // came along.
    EXPECT_GT(subset.keptGlyphs.size(), 2u);
}

TEST(TrueTypeSubset, EmptiesGlyphsThatAreNotKept) {
    std::vector<uint8_t> original = ReadFile(paths::kDejaVuSans);
    RasterFace source(original);
    uint16_t z = static_cast<uint16_t>(source.GlyphOfChar('z'));
    uint16_t b = static_cast<uint16_t>(source.GlyphOfChar('b'));
    // The subset ends at its highest kept id, so b must lie below z to be an empty slot and not an
    // id past the end.
    ASSERT_LT(b, z);
    TrueTypeSubset subset;
    ASSERT_EQ(WriteTrueTypeSubset(Span(original), 0, {z}, subset), FontProgramStatus::Ok);
    RasterFace written(subset.program);
    GlyphBitmap empty = written.Render(b);
    // Loading has to succeed: a dropped glyph is still a valid one without an outline, which
    // renders to a bitmap of no area.
    EXPECT_TRUE(empty.loaded);
    EXPECT_EQ(empty.width * empty.rows, 0u);
}

// A collection made in the test from two faces: the second face is found by its index.
std::vector<uint8_t> MakeCollection(const std::vector<std::vector<uint8_t>>& fonts) {
    // Tag, version 1.0 and face count. The count fills only the lowest of its four bytes, so at
    // most 255 fonts can be given.
    std::vector<uint8_t> out = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, static_cast<uint8_t>(fonts.size())};
    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // Highest byte first: i = 0 shifts by 24 and i = 3 by 0.
            bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    };
    // Makes room for one 4-byte offset per font before the first is appended; with two fonts, the
    // first one starts at byte 20.
    out.resize(12 + 4 * fonts.size());
    for (size_t f = 0; f < fonts.size(); ++f) {
        uint32_t base = static_cast<uint32_t>(out.size());
        put32(out, 12 + 4 * f, base);
        out.insert(out.end(), fonts[f].begin(), fonts[f].end());
        // The table count is the big-endian value in bytes 4 and 5 of the font's own header.
        uint16_t tables = static_cast<uint16_t>((fonts[f][4] << 8) | fonts[f][5]);
        for (uint16_t t = 0; t < tables; ++t) {
            // Skips the 12-byte header and t records of 16 bytes to reach the offset field at byte
            // 8 of a record: base 20 and t = 1 give 56.
            size_t at = base + 12 + 16 * t + 8;
            uint32_t offset = (uint32_t(out[at]) << 24) | (uint32_t(out[at + 1]) << 16) |
                              (uint32_t(out[at + 2]) << 8) | out[at + 3];
            // Table offsets in a collection count from the start of the whole file, so each is
            // moved by its font's base: with base 20, offset 300 becomes 320.
            put32(out, at, offset + base);
        }
    }
    return out;
}

TEST(TrueTypeSubset, ReadsTheRequestedFaceOfACollection) {
    std::vector<uint8_t> serif = ReadFile(paths::kLiberationSerif);
    std::vector<uint8_t> sans = ReadFile(paths::kDejaVuSans);
    std::vector<uint8_t> collection = MakeCollection({serif, sans});
    RasterFace source(sans);
    std::vector<uint16_t> glyphs = GlyphsOfText(source, U"Kestrel");
    TrueTypeSubset fromCollection;
    TrueTypeSubset fromFile;
    ASSERT_EQ(WriteTrueTypeSubset(Span(collection), 1, glyphs, fromCollection), FontProgramStatus::Ok);
    ASSERT_EQ(WriteTrueTypeSubset(Span(sans), 0, glyphs, fromFile), FontProgramStatus::Ok);
    // Equal bytes show that the face's position in the collection leaves no trace in the subset.
    EXPECT_EQ(fromCollection.program, fromFile.program);
    TrueTypeSubset none;
    // Faces count from 0, so 2 is the first index past a collection of two.
    EXPECT_EQ(WriteTrueTypeSubset(Span(collection), 2, glyphs, none), FontProgramStatus::InvalidRequest);
}

TEST(TrueTypeSubset, ChecksumsAreConsistent) {
    std::vector<uint8_t> original = ReadFile(paths::kLiberationSerif);
    TrueTypeSubset subset;
    ASSERT_EQ(WriteTrueTypeSubset(Span(original), 0, {36, 37, 38}, subset), FontProgramStatus::Ok);
    // The whole file sums to the magic value once checkSumAdjustment is in place.
    uint32_t sum = 0;
    for (size_t i = 0; i < subset.program.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Words are big-endian, and a short last word is filled up with zero bytes.
            word = (word << 8) | (i + k < subset.program.size() ? subset.program[i + k] : 0);
        }
        // The sum is taken modulo 2 to the power of 32, which unsigned addition gives by wrapping.
        sum += word;
    }
    EXPECT_EQ(sum, 0xB1B0AFBAu);
}

int16_t LocaFormat(const std::vector<uint8_t>& font) {
    SfntFace face;
    EXPECT_EQ(SfntFace::Open(Span(font), 0, face), FontProgramStatus::Ok);
    const SfntTable* head = face.Find(SfntTag("head"));
    // The big-endian field at bytes 50 and 51 of head is 0 for short offsets and 1 for long ones.
    // Short offsets are stored halved in 16 bits, so they reach 65535 * 2 = 131070 bytes.
    return static_cast<int16_t>((head->bytes.data[50] << 8) | head->bytes.data[51]);
}

// Short offsets while the outlines fit in 128 KB, long ones beyond.
TEST(TrueTypeSubset, ChoosesTheLocaFormatThatFits) {
    std::vector<uint8_t> original = ReadFile(paths::kDejaVuSans);
    RasterFace source(original);
    TrueTypeSubset small;
    ASSERT_EQ(WriteTrueTypeSubset(Span(original), 0, {36, 37}, small), FontProgramStatus::Ok);
    EXPECT_EQ(LocaFormat(small.program), 0);
    // Requesting every glyph of the font pushes the outlines past the reach of short offsets.
    std::vector<uint16_t> all;
    for (long glyph = 0; glyph < source.GlyphCount(); ++glyph) {
        all.push_back(static_cast<uint16_t>(glyph));
    }
    TrueTypeSubset large;
    ASSERT_EQ(WriteTrueTypeSubset(Span(original), 0, all, large), FontProgramStatus::Ok);
    EXPECT_EQ(LocaFormat(large.program), 1);
    RasterFace written(large.program);
    // Compares a sample, ids 0, 97, 194 and so on, which keeps the number of renderings low while
    // covering the whole id range.
    for (long glyph = 0; glyph < source.GlyphCount(); glyph += 97) {
        unsigned id = static_cast<unsigned>(glyph);
        EXPECT_EQ(DifferingPixels(source.Render(id), written.Render(id)), 0u) << "glyph " << glyph;
    }
    ExpectCheckersAccept(WriteTempFile("all-glyphs.ttf", large.program));
}

TEST(TrueTypeSubset, RejectsGlyphIdsBeyondTheFont) {
    std::vector<uint8_t> original = ReadFile(paths::kDejaVuSans);
    TrueTypeSubset subset;
    // The id 65000 fits the 16-bit type but lies past the font's last glyph, so the writer itself
    // has to check the range.
    EXPECT_EQ(WriteTrueTypeSubset(Span(original), 0, {65000}, subset), FontProgramStatus::InvalidRequest);
}

TEST(TrueTypeSubset, RefusesCffOutlines) {
    std::vector<uint8_t> otf = ReadFile(paths::kNimbusRomanOtf);
    TrueTypeSubset subset;
    // The sfnt container is the same but the outlines are CFF, which is reported as a wrong format
    // and not as an invalid request.
    EXPECT_EQ(WriteTrueTypeSubset(Span(otf), 0, {1}, subset), FontProgramStatus::WrongFormat);
}

} // namespace
