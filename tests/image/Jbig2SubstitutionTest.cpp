// The perceptual JBIG2 mode on scanned look-alike characters (0 O D, 1 l I 7, 5 6 8 3, rn m, c e) in
// four faces, at five sizes (5 to 12 point) and three noise levels, eight copies of each: no glyph
// that the decoder draws differently from the scan may show another character than the scan showed
// (showsAnotherCharacter), and most glyphs must be drawn differently, or the mode would pass by doing
// nothing.
#include "LookalikeSheet.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace kimgtest {
namespace {

using jbig2bench::Bits;

const std::vector<int> kSizes = {21, 25, 33, 42, 50}; // pixels per em: 5, 6, 8, 10 and 12 point at 300 dpi

struct SubstitutionCase {
    const char* name;
    const char* font;
    jbig2bench::ScanNoise noise;
};

Bits decode(const Bytes& stream) {
    Bits bits;
    for (const Bytes& row : decodeWithJbig2dec(stream, bits.width, bits.height))
        bits.rows.insert(bits.rows.end(), row.begin(), row.end());
    return bits;
}

class Jbig2Substitution : public ::testing::TestWithParam<SubstitutionCase> {};

TEST_P(Jbig2Substitution, EveryDrawnGlyphReadsAsTheScannedOne) {
    if (!haveTool("jbig2dec"))
        GTEST_SKIP() << "jbig2dec not installed";
    const SubstitutionCase c = GetParam();
    const jbig2bench::LookalikeSheet sheet = jbig2bench::makeLookalikeSheet(c.font, kSizes, 8, 7);
    ASSERT_GT(sheet.width, 0) << "cannot load " << c.font;
    const Bits scan{sheet.width, sheet.height,
                    jbig2bench::scanBits(sheet.grey, sheet.width, sheet.height, c.noise, 11)};
    Collector collector;
    ASSERT_EQ(SaveBWImageToJBig2(scan.rows.data(), scan.width, scan.height, int(scan.stride()), 1,
                                 KIMG_JBIG2_PERCEPTUAL, 300, 300, &collector, collect),
              0);
    const Bits decoded = decode(collector.outputs.at(0));
    ASSERT_EQ(decoded.width, scan.width);
    ASSERT_EQ(decoded.height, scan.height);
    const jbig2bench::LookalikeReader reader(c.font);
    int drawn = 0, substituted = 0;
    for (const jbig2bench::SheetCell& cell : sheet.cells) {
        bool same = true;
        for (int y = cell.y; y < cell.y + cell.height && same; ++y)
            for (int x = cell.x; x < cell.x + cell.width && same; ++x)
                same = scan.pixel(x, y) == decoded.pixel(x, y);
        if (same)
            continue;
        ++drawn;
        const std::vector<int> scanned = reader.distances(scan, cell),
                               shown = reader.distances(decoded, cell);
        if (jbig2bench::showsAnotherCharacter(scanned, shown, reader.separations(cell), cell.label)) {
            ++substituted;
            ADD_FAILURE() << jbig2bench::lookalikes()[cell.label] << " at " << cell.pixelsPerEm
                          << " pixels per em, cell (" << cell.x << ", " << cell.y
                          << ") shows another character";
        }
    }
    RecordProperty("cells", int(sheet.cells.size()));
    RecordProperty("drawn_from_symbols", drawn);
    EXPECT_EQ(substituted, 0);
    // Not a vacuous pass: the mode does draw glyphs from their symbols.
    EXPECT_GT(drawn, int(sheet.cells.size()) / 3) << drawn << " of " << sheet.cells.size();
}

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char* const kMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
const char* const kRoman = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf";
const jbig2bench::ScanNoise kLight{20, 0.8, 6, false}, kScan{34, 1.0, 11, false}, kHeavy{45, 1.1, 15, false};

INSTANTIATE_TEST_SUITE_P(
    Faces, Jbig2Substitution,
    ::testing::Values(
        SubstitutionCase{"sans_light", kSans, kLight}, SubstitutionCase{"sans_scan", kSans, kScan},
        SubstitutionCase{"sans_heavy", kSans, kHeavy}, SubstitutionCase{"serif_light", kSerif, kLight},
        SubstitutionCase{"serif_scan", kSerif, kScan}, SubstitutionCase{"serif_heavy", kSerif, kHeavy},
        SubstitutionCase{"mono_light", kMono, kLight}, SubstitutionCase{"mono_scan", kMono, kScan},
        SubstitutionCase{"mono_heavy", kMono, kHeavy}, SubstitutionCase{"roman_light", kRoman, kLight},
        SubstitutionCase{"roman_scan", kRoman, kScan}, SubstitutionCase{"roman_heavy", kRoman, kHeavy}),
    [](const ::testing::TestParamInfo<SubstitutionCase>& param) { return param.param.name; });

} // namespace
} // namespace kimgtest
