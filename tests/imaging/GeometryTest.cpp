// Page geometry, placement matrices, resolution and colour-table rules of the image intake.
#include "imaging/DibIntake.h"
#include "imaging/PageGeometry.h"
#include "interface/WriterInstance.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrel;

namespace {

// Builds the smallest useful DIB: a 40-byte header, two 4-byte colour entries and two 4-byte rows
// of zero pixels, 56 bytes in all. Only the low byte of each little-endian header field is
// written, so values must stay below 256.
std::vector<uint8_t> TwoColourDib(std::array<uint8_t, 3> first, std::array<uint8_t, 3> second, int bits = 1) {
    const int entries = 2;
    std::vector<uint8_t> dib(40 + entries * 4 + 4 * 2, 0);
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = uint8_t(bits);
    dib[32] = entries;
    // Callers give red, green, blue, but a DIB colour entry holds blue, green, red, hence the
    // reversed index. The fourth byte of each entry stays zero.
    for (int i = 0; i < 3; ++i) {
        dib[40 + i] = first[2 - i];
        dib[44 + i] = second[2 - i];
    }
    return dib;
}

} // namespace

// Rounding is to the nearest whole dpi: 11811 * 0.0254 = 299.9994 must give 300, where cutting off
// would give 299. 1000 per metre is only 25.4 dpi and comes out as 96. One zero axis discards the
// other as well: (0, 2835) with 96 assumed gives 96 by 96, not 96 by 72.
TEST(Geometry, ResolutionRounding) {
    struct Case {
        uint32_t x, y;
        int assumed, xDpi, yDpi;
    };
    // A missing resolution takes the assumed one as it is, even below 72.
    const Case cases[] = {{2835, 2835, 300, 72, 72},     {2834, 2834, 300, 72, 72},
                          {1000, 1000, 300, 96, 96},     {0, 11811, 300, 300, 300},
                          {11811, 0, 300, 300, 300},     {11811, 1000, 300, 300, 96},
                          {23622, 11811, 300, 600, 300}, {0, 0, 50, 50, 50},
                          {0, 2835, 96, 96, 96},         {2835, 2835, 50, 72, 72}};
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        const bool assumed = ResolutionFromPelsPerMetre(c.x, c.y, c.assumed, x, y);
        EXPECT_EQ(x, c.xDpi) << c.x;
        EXPECT_EQ(y, c.yDpi) << c.y;
        EXPECT_EQ(assumed, c.x == 0 || c.y == 0) << c.x;
    }
}

TEST(Geometry, GreyTablesMakeOneComponent) {
    struct Case {
        std::array<uint8_t, 3> first, second;
        int components;
    };
    // The third table is off grey by a single level in one entry, (1, 0, 0), and that is enough to
    // keep three components.
    const Case cases[] = {
        {{255, 255, 255}, {0, 0, 0}, 1}, {{255, 0, 0}, {0, 0, 0}, 3}, {{1, 0, 0}, {7, 7, 7}, 3}};
    for (const Case& c : cases) {
        const auto dib = TwoColourDib(c.first, c.second);
        DibIntake intake;
        ASSERT_EQ(intake.Read(dib.data(), dib.size()), 0);
        ImageInfo info;
        intake.Describe(info, 300);
        EXPECT_EQ(info.components, c.components);
        EXPECT_EQ(info.isGreyPalette, c.components == 1);
        // Two 1-bit pixels need 2 bits, but DIB rows are padded to 4 bytes.
        EXPECT_EQ(info.stride, 4);
    }
}

// Pixels become points by 72 / dpi, rounded to nearest: 2480 * 72 / 300 = 595.2 gives 595 and 3508
// gives 841.92, so 842. One pixel would be 0.24 points and is raised to 1, so no side becomes
// zero. A page size in the settings wins over the image and sets fit.
TEST(Geometry, PageSizes) {
    WriterSettings settings;
    ImageInfo info;
    info.width = 2480;
    info.height = 3508;
    info.xDpi = info.yDpi = 300;
    ImagePageSize size = PageSizeForImage(info, settings);
    EXPECT_EQ(size.width, 595);
    EXPECT_EQ(size.height, 842);
    EXPECT_FALSE(size.fit);
    info.width = info.height = 1;
    size = PageSizeForImage(info, settings);
    EXPECT_EQ(size.width, 1);
    EXPECT_EQ(size.height, 1);
    settings.pageWidth = 842;
    settings.pageHeight = 595;
    size = PageSizeForImage(info, settings);
    EXPECT_EQ(size.width, 842);
    EXPECT_TRUE(size.fit);
}

TEST(Geometry, FittedImagesKeepTheirAspectAndAreCentred) {
    ImageInfo square;
    square.width = square.height = 1000;
    // The smaller side limits the scale, so the square becomes 595 by 595. The spare height of 842
    // - 595 = 247 is halved to a whole 123, not 123.5.
    auto m = PageImageMatrix(595, 842, square, true);
    EXPECT_EQ(std::vector<double>({m.a, m.b, m.c, m.d, m.e, m.f}),
              std::vector<double>({595, 0, 0, 595, 0, 123}));
    m = PageImageMatrix(842, 595, square, true);
    EXPECT_EQ(std::vector<double>({m.a, m.d, m.e, m.f}), std::vector<double>({595, 595, 123, 0}));
    // Without fit the image is stretched over the whole page, whatever its own proportions.
    m = PageImageMatrix(842, 595, square, false);
    EXPECT_EQ(std::vector<double>({m.a, m.d, m.e, m.f}), std::vector<double>({842, 595, 0, 0}));
}

TEST(Geometry, OrientationTableWithAndWithoutRotation) {
    const double W = 200, H = 300;
    struct Case {
        int orientation;
        std::array<double, 6> m;
    };
    // Each matrix fills the same W by H box. For orientation 6, corner (1, 0) of the unit square
    // lands on (0, 0) and corner (0, 1) on (200, 300). Values outside 1 to 8 act like 1, as the
    // rows for 0 and 9 show.
    const Case cases[] = {{0, {W, 0, 0, H, 0, 0}},   {1, {W, 0, 0, H, 0, 0}},  {2, {-W, 0, 0, H, W, 0}},
                          {3, {-W, 0, 0, -H, W, H}}, {4, {W, 0, 0, -H, 0, H}}, {5, {0, -H, -W, 0, W, H}},
                          {6, {0, -H, W, 0, 0, H}},  {7, {0, H, W, 0, 0, 0}},  {8, {0, H, -W, 0, W, 0}},
                          {9, {W, 0, 0, H, 0, 0}}};
    for (const Case& c : cases) {
        const auto m = PlacedImageMatrix(W, H, c.orientation, 0, 10, 20);
        EXPECT_EQ(std::vector<double>({m.a, m.b, m.c, m.d, m.e, m.f}),
                  std::vector<double>({c.m[0], c.m[1], c.m[2], c.m[3], c.m[4] + 10, c.m[5] + 20}))
            << c.orientation;
        // Turning by 90 degrees maps (p, q) to (q, -p) for each pair.
        const auto r = PlacedImageMatrix(W, H, c.orientation, 90, 10, 20);
        // The turn is about the origin and the offset comes after it: orientation 2 has e, f =
        // 200, 0, which turns into 0, -200 and ends at 10, -180.
        const double expected[6] = {c.m[1], -c.m[0], c.m[3], -c.m[2], c.m[5] + 10, -c.m[4] + 20};
        const double got[6] = {r.a, r.b, r.c, r.d, r.e, r.f};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << c.orientation << " " << i;
    }
}
