/*
 * Checks the read-only questions asked of a font program: whether it may be embedded, where its
 * CFF data lies, and which names or CIDs its glyphs have. Embedding rights are tested on copies of
 * one font with a patched OS/2 table, and the CFF answers are compared with what FreeType reports
 * for the same file.
 */
#include "FontProgramQueries.h"
#include "FontTestSupport.h"
#include "GlyphRaster.h"
#include "SfntFace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

using namespace kestrel::fontprograms;
using namespace fonttest;

namespace {

// A copy of a font with another OS/2 fsType.
std::vector<uint8_t> WithFsType(std::vector<uint8_t> font, uint16_t fsType) {
    // The font is taken by value, so the face refers to this local copy and the caller's bytes
    // stay as they are.
    SfntFace face;
    EXPECT_EQ(SfntFace::Open(Span(font), 0, face), FontProgramStatus::Ok);
    const SfntTable* os2 = face.Find(SfntTag("OS/2"));
    // Turns the table's address into an offset within the vector, then adds 8, the position of
    // fsType in the OS/2 table. The two bytes are stored big-endian, so 0x0204 is written as 02
    // 04.
    size_t at = static_cast<size_t>(os2->bytes.data - font.data()) + 8;
    font[at] = static_cast<uint8_t>(fsType >> 8);
    font[at + 1] = static_cast<uint8_t>(fsType);
    return font;
}

// An fsType value and whether a font carrying it may be embedded.
struct PermissionCase {
    uint16_t fsType;
    bool mayEmbed;
};

void PrintTo(const PermissionCase& param, std::ostream* out) {
    *out << "fsType " << param.fsType;
}

class EmbeddingPermissionTest : public testing::TestWithParam<PermissionCase> {};

TEST_P(EmbeddingPermissionTest, OnlyRestrictedAndBitmapOnlyForbidEmbedding) {
    std::vector<uint8_t> font = WithFsType(ReadFile(paths::kLiberationSerif), GetParam().fsType);
    EmbeddingPermission permission;
    ASSERT_EQ(ReadEmbeddingPermission(Span(font), 0, permission), FontProgramStatus::Ok);
    EXPECT_TRUE(permission.hasOs2);
    // The raw value must be reported unchanged, next to the decision drawn from it.
    EXPECT_EQ(permission.fsType, GetParam().fsType);
    EXPECT_EQ(permission.mayEmbed, GetParam().mayEmbed);
}

// The values cover single bits and pairs, because the decision depends on which bits occur
// together. Zero stands for a font with no restriction.
INSTANTIATE_TEST_SUITE_P(FsTypes, EmbeddingPermissionTest,
                         testing::Values(PermissionCase{0x0000, true}, PermissionCase{0x0002, false},
                                         PermissionCase{0x0004, true}, PermissionCase{0x0008, true},
                                         PermissionCase{0x0100, true}, PermissionCase{0x0200, false},
                                         PermissionCase{0x0202, false}, PermissionCase{0x0204, true}));

TEST(FontProgramStatus, EveryStatusHasItsOwnDescription) {
    // A set drops duplicates, so two statuses sharing a text would leave fewer than six entries. A
    // new status has to be added to the list and to the count.
    std::set<std::string> descriptions;
    for (FontProgramStatus status :
         {FontProgramStatus::Ok, FontProgramStatus::Truncated, FontProgramStatus::Malformed,
          FontProgramStatus::WrongFormat, FontProgramStatus::InvalidRequest,
          FontProgramStatus::ResourceExceeded}) {
        descriptions.insert(DescribeStatus(status));
    }
    EXPECT_EQ(descriptions.size(), 6u);
}

TEST(FontProgramQueries, FontsWithoutOs2MayBeEmbedded) {
    // A Type 1 font is not an sfnt and has no OS/2 table, so nothing in it forbids embedding.
    std::vector<uint8_t> type1 = ReadFile(paths::kNimbusRomanT1);
    EmbeddingPermission permission;
    ASSERT_EQ(ReadEmbeddingPermission(Span(type1), 0, permission), FontProgramStatus::Ok);
    EXPECT_FALSE(permission.hasOs2);
    EXPECT_TRUE(permission.mayEmbed);
    std::vector<uint8_t> cut(ReadFile(paths::kDejaVuSans));
    // Twenty bytes hold the 12-byte sfnt header and half of the first 16-byte table record, so the
    // directory itself is incomplete.
    cut.resize(20);
    EXPECT_EQ(ReadEmbeddingPermission(Span(cut), 0, permission), FontProgramStatus::Truncated);
}

TEST(FontProgramQueries, FindsTheCffOfEachCollectionFace) {
    std::vector<uint8_t> file = ReadFile(paths::kNotoSansCjk);
    ASSERT_EQ(SfntFace::CountFaces(Span(file)), 10u);
    // The faces share one CFF table, so its name is that of the first face; the embedding names a
    // subset after the face's own PostScript name.
    std::vector<const uint8_t*> tables;
    // The first and last of the ten faces. Index 10, tried at the end, is one past the last and
    // must be refused.
    for (unsigned face : {0u, 9u}) {
        ByteSpan cff;
        ASSERT_EQ(FindCffData(Span(file), face, cff), FontProgramStatus::Ok);
        // These pointers lead into file, so equal addresses prove that both faces use the same
        // table.
        tables.push_back(cff.data);
        CffFaceInfo info;
        ASSERT_EQ(ReadCffFaceInfo(cff, info), FontProgramStatus::Ok);
        RasterFace reference(file, face);
        EXPECT_EQ(info.fontName, "NotoSansCJKjp-Regular");
        EXPECT_TRUE(info.cidKeyed);
        EXPECT_EQ(static_cast<long>(info.glyphCount), reference.GlyphCount());
        EXPECT_EQ(info.registry, "Adobe");
        // There must be one CID for each glyph, since the list is indexed by glyph id.
        EXPECT_EQ(info.cids.size(), info.glyphCount);
    }
    EXPECT_EQ(tables[0], tables[1]);
    ByteSpan none;
    EXPECT_EQ(FindCffData(Span(file), 10, none), FontProgramStatus::InvalidRequest);
}

TEST(FontProgramQueries, NamesTheGlyphsOfANameKeyedCff) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusRomanOtf);
    RasterFace reference(file);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    CffFaceInfo info;
    ASSERT_EQ(ReadCffFaceInfo(cff, info), FontProgramStatus::Ok);
    EXPECT_FALSE(info.cidKeyed);
    // Fatal because the loop below uses the same glyph ids on both sides.
    ASSERT_EQ(static_cast<long>(info.glyphNames.size()), reference.GlyphCount());
    // Samples every 37th glyph, 0, 37, 74 and so on, to keep the test short.
    for (size_t gid = 0; gid < info.glyphNames.size(); gid += 37) {
        EXPECT_EQ(info.glyphNames[gid], reference.NameOfGlyph(static_cast<unsigned>(gid)));
    }
}

} // namespace
