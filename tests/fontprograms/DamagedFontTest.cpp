/*
 * Feeds shortened, altered and wrong files to the font writers and checks that they answer with a
 * status. Three small adapters give the TrueType, CFF and Type 1 writers one common signature, so
 * the same parameterized tests run over each format. Further tests cut a bare CFF program at many
 * lengths and pass files of the wrong kind.
 */
#include "CffSubsetWriter.h"
#include "FontProgramQueries.h"
#include "FontTestSupport.h"
#include "TrueTypeSubsetWriter.h"
#include "Type1ToCffConverter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <random>

using namespace kestrel::fontprograms;
using namespace fonttest;

namespace {

using Writer = std::function<FontProgramStatus(ByteSpan)>;

FontProgramStatus SubsetTrueType(ByteSpan bytes) {
    TrueTypeSubset subset;
    return WriteTrueTypeSubset(bytes, 0, {1, 2, 3, 36, 68, 100}, subset);
}

// Runs the CFF path from the font file to the subset, once for each kind of output.
FontProgramStatus SubsetCff(ByteSpan bytes) {
    ByteSpan cff;
    FontProgramStatus status = FindCffData(bytes, 0, cff);
    // Without CFF data there is nothing to subset, so the status of the search is the answer.
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    CffSubsetRequest request;
    request.glyphIds = {1, 2, 3, 36, 68, 100};
    CffSubset subset;
    status = WriteCffSubset(cff, request, subset);
    request.kind = CffSubsetKind::CidKeyed;
    // Runs even if the name-keyed attempt failed, so that damaged input reaches both code paths.
    // The first failure is the one returned, and Ok means that both succeeded.
    FontProgramStatus cidStatus = WriteCffSubset(cff, request, subset);
    return status != FontProgramStatus::Ok ? status : cidStatus;
}

FontProgramStatus ConvertType1(ByteSpan bytes) {
    Type1ToCffRequest request;
    // Type 1 glyphs are requested by name, not by number.
    request.glyphNames = {"A", "Aacute", "e"};
    Type1CffFont font;
    return ConvertType1ToCff(bytes, request, font);
}

// Pairs a font file with the adapter that reads its format.
struct DamageCase {
    const char* label;
    const char* path;
    Writer writer;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DamageCase& param, std::ostream* out) {
    *out << param.label;
}

class DamagedFontTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFontTest, TruncatedFontsGiveAStatus) {
    std::vector<uint8_t> file = ReadFile(GetParam().path);
    ASSERT_FALSE(file.empty());
    // The whole file must work first; otherwise a failure on the cut copies would say nothing
    // about the cutting.
    ASSERT_EQ(GetParam().writer(Span(file)), FontProgramStatus::Ok);
    // The short lengths end within the headers and the fractions end deep in the data. Each must
    // stay within the file size, because it is used as an iterator offset.
    for (size_t length : {size_t(0), size_t(1), size_t(4), size_t(12), size_t(40), size_t(300),
                          file.size() / 8, file.size() / 3, file.size() / 2}) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(length));
        EXPECT_NE(GetParam().writer(Span(cut)), FontProgramStatus::Ok) << "cut at " << length;
    }
}

// Random byte changes must never crash or read out of bounds (the sanitizers watch); the status may be
// anything, since some changes leave a usable font.
TEST_P(DamagedFontTest, CorruptedFontsNeverCrash) {
    std::vector<uint8_t> file = ReadFile(GetParam().path);
    // The fixed seed makes every run produce the same damage, so a failing round can be repeated.
    std::mt19937 random(20261222);
    for (int round = 0; round < 60; ++round) {
        // Each round starts from the intact file, so damage does not pile up.
        std::vector<uint8_t> damaged = file;
        // Damage near the start hits the directories and dictionaries every parser reads.
        size_t window = round % 2 == 0 ? std::min<size_t>(damaged.size(), 4096) : damaged.size();
        // At most eight bytes change per round, since a position can be drawn twice. Even rounds
        // stay within the first 4096 bytes and odd rounds may hit the whole file.
        for (int k = 0; k < 8; ++k) {
            damaged[random() % window] = static_cast<uint8_t>(random());
        }
        GetParam().writer(Span(damaged));
    }
}

INSTANTIATE_TEST_SUITE_P(EachFormat, DamagedFontTest,
                         testing::Values(DamageCase{"TrueType", paths::kLiberationSerif, SubsetTrueType},
                                         DamageCase{"OpenTypeCff", paths::kNimbusSansOtf, SubsetCff},
                                         DamageCase{"Type1Binary", paths::kNimbusRomanT1, ConvertType1},
                                         DamageCase{"Type1Pfb", paths::kNimbusSansPfb, ConvertType1}),
                         [](const testing::TestParamInfo<DamageCase>& param) { return param.param.label; });

TEST(DamagedFont, BareCffCutAnywhereGivesAStatus) {
    std::vector<uint8_t> file = ReadFile(paths::kNimbusRomanOtf);
    ByteSpan cff;
    ASSERT_EQ(FindCffData(Span(file), 0, cff), FontProgramStatus::Ok);
    CffSubsetRequest request;
    request.glyphIds = {5, 6, 7};
    CffSubset small;
    ASSERT_EQ(WriteCffSubset(cff, request, small), FontProgramStatus::Ok);
    // Adding 1 to length, instead of subtracting from the unsigned size, avoids wrapping round at
    // zero. The longest cut still lacks at least two bytes.
    for (size_t length = 0; length + 1 < small.program.size(); length += 7) {
        CffSubset subset;
        EXPECT_NE(WriteCffSubset(ByteSpan(small.program.data(), length), request, subset),
                  FontProgramStatus::Ok)
            << "cut at " << length;
    }
}

TEST(DamagedFont, WrongKindsOfFileAreRecognised) {
    // Plain text of 14 bytes, longer than the 12-byte header of an sfnt file.
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'};
    TrueTypeSubset trueType;
    EXPECT_EQ(WriteTrueTypeSubset(Span(text), 0, {1}, trueType), FontProgramStatus::WrongFormat);
    ByteSpan cff;
    EXPECT_EQ(FindCffData(Span(text), 0, cff), FontProgramStatus::WrongFormat);
    Type1CffFont type1;
    EXPECT_EQ(ConvertType1ToCff(Span(text), {}, type1), FontProgramStatus::WrongFormat);
    // An intact font can be the wrong kind too: this one has TrueType outlines and no CFF table.
    std::vector<uint8_t> trueTypeFile = ReadFile(paths::kDejaVuSans);
    EXPECT_EQ(FindCffData(Span(trueTypeFile), 0, cff), FontProgramStatus::WrongFormat);
}

} // namespace
