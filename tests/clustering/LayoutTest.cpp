// Layer layouts for every accepted bitmap shape: bit depths, row order, tiny and page-sized scans,
// blank pages.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

namespace clusteringtest {
namespace {

// Checks the layer list of one scan: a background reduced by factor comes first, then tight
// full-resolution masks inside the page. The ASSERT_ on an empty list leaves only this helper, so
// the calling test carries on after it.
void ExpectWellFormed(const LayerCollector& collector, int scanWidth, int scanHeight, int factor) {
    const auto& layers = collector.Layers();
    ASSERT_FALSE(layers.empty());
    const CapturedLayer& background = layers[0];
    EXPECT_EQ(background.isBackground, 1);
    EXPECT_EQ(background.format, 6);
    EXPECT_EQ(background.x, 0);
    EXPECT_EQ(background.y, 0);
    // The reduced size rounds up, so a partial block at the edge still gets a pixel: 17 columns at
    // factor 4 give (17 + 3) / 4 = 5.
    EXPECT_EQ(background.width, (scanWidth + factor - 1) / factor);
    EXPECT_EQ(background.height, (scanHeight + factor - 1) / factor);
    // Rows of three-byte pixels are padded to a multiple of four: 5 pixels take 15 bytes and give
    // a stride of 16.
    EXPECT_EQ(background.stride, (3 * background.width + 3) / 4 * 4);
    EXPECT_EQ(background.length, static_cast<int64_t>(background.stride) * background.height);
    for (size_t i = 1; i < layers.size(); ++i) {
        const CapturedLayer& mask = layers[i];
        EXPECT_EQ(mask.isBackground, 0);
        EXPECT_EQ(mask.format, 0);
        // Masks take one byte per pixel without row padding, unlike the background.
        EXPECT_EQ(mask.stride, mask.width);
        EXPECT_EQ(mask.length, static_cast<int64_t>(mask.width) * mask.height);
        EXPECT_GE(mask.x, 0);
        EXPECT_GE(mask.y, 0);
        EXPECT_LE(mask.x + mask.width, scanWidth);
        EXPECT_LE(mask.y + mask.height, scanHeight);
        // The box is tight: each of its four edges touches a set pixel.
        bool top = false, bottom = false, left = false, right = false;
        for (int c = 0; c < mask.width; ++c) {
            top |= mask.MaskBit(c, 0);
            bottom |= mask.MaskBit(c, mask.height - 1);
        }
        for (int r = 0; r < mask.height; ++r) {
            left |= mask.MaskBit(0, r);
            right |= mask.MaskBit(mask.width - 1, r);
        }
        EXPECT_TRUE(top && bottom && left && right) << "layer " << i;
    }
}

class BitDepthTest : public ::testing::TestWithParam<int> {};

// Draws the same page at each bit depth, so the limits on recall, stray coverage and ink colour
// must also hold for the 1-bit and 4-bit versions, where grey levels are lost.
TEST_P(BitDepthTest, TextPageGivesBackgroundAndCoveringMasks) {
    ASSERT_TRUE(RealCompressor().Usable()) << RealCompressor().LoadError();
    const ScanCanvas canvas = MakeTextPage();
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(GetParam()), 50, 50), 0);
    ExpectWellFormed(collector, canvas.Width(), canvas.Height(), 3);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    EXPECT_GE(InkRecall(canvas, coverage, 1), 0.85);
    EXPECT_LE(StrayCoverage(canvas, coverage, 2), 0.02);
    const int layer = MainLayerOf(canvas, coverage, 1);
    // Coverage numbers start at 1 and 0 means no layer, so this must hold before layer - 1 is used
    // as an index.
    ASSERT_GT(layer, 0);
    const CapturedLayer& ink = *collector.Foreground()[static_cast<size_t>(layer - 1)];
    // The limit is on the sum, an average of 60 per channel, so one channel may be higher if the
    // others are darker.
    EXPECT_LE(ink.r + ink.g + ink.b, 3 * 60);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitDepthTest, ::testing::Values(1, 4, 8, 24, 32),
                         [](const auto& test) { return std::to_string(test.param) + "Bits"; });

// Both bitmaps hold the same picture and differ only in the order of their rows and the sign of
// the height, so the layers must agree in position, size and pixel bytes.
TEST(RowOrderTest, TopDownAndBottomUpBitmapsGiveTheSameLayers) {
    const ScanCanvas canvas = MixedPage::Make();
    LayerCollector bottomUp, topDown;
    ASSERT_EQ(bottomUp.Run(RealCompressor(), canvas.ToDib(24, false)), 0);
    ASSERT_EQ(topDown.Run(RealCompressor(), canvas.ToDib(24, true)), 0);
    // The loop indexes both lists with one counter, so it may only start once the sizes are equal.
    ASSERT_EQ(bottomUp.Layers().size(), topDown.Layers().size());
    for (size_t i = 0; i < bottomUp.Layers().size(); ++i) {
        const CapturedLayer& a = bottomUp.Layers()[i];
        const CapturedLayer& b = topDown.Layers()[i];
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.pixels, b.pixels);
    }
}

// Noise on plain paper must not be taken for ink: the background has to be the only layer, with a
// colour number of 0.
TEST(BlankPageTest, GivesOnlyAPlainBackground) {
    ScanCanvas canvas(500, 400, {236, 240, 232});
    canvas.AddNoise(4.0, 3);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    ASSERT_EQ(collector.Layers().size(), 1u);
    const CapturedLayer& background = collector.Background();
    EXPECT_EQ(background.colorNumber, 0);
    // The grain is gone: the paper comes back as one flat colour close to the scan's.
    size_t grainy = 0;
    // Background pixels are stored blue first, hence the order 2, 1, 0 when they are passed as
    // red, green, blue. The top left pixel stands for the paper colour in the loop below.
    const uint8_t* first = background.BackgroundPixel(0, 0);
    EXPECT_LE(MaxChannelDifference(first[2], first[1], first[0], {236, 240, 232}), 3);
    for (int y = 0; y < background.height; ++y) {
        for (int x = 0; x < background.width; ++x) {
            const uint8_t* p = background.BackgroundPixel(x, y);
            // A difference of one level from the first pixel still counts as flat; at most 1 % of
            // the pixels may differ by more.
            grainy += MaxChannelDifference(p[2], p[1], p[0], {first[2], first[1], first[0]}) > 1 ? 1 : 0;
        }
    }
    EXPECT_LE(static_cast<double>(grainy) / (background.width * background.height), 0.01);
}

struct TinySize {
    int width;
    int height;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const TinySize& s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}

class TinyScanTest : public ::testing::TestWithParam<TinySize> {};

TEST_P(TinyScanTest, IsHandled) {
    ScanCanvas canvas(GetParam().width, GetParam().height, {255, 255, 255});
    // Integer division keeps the dot inside every size. At 1 x 1 it lands on (0, 0) and replaces
    // the only paper pixel, so that scan is ink alone.
    canvas.FillRect({GetParam().width / 2, GetParam().height / 2, 1, 1}, {0, 0, 0});
    // Both ends of the level range are tried: level 0 must keep full resolution and level 100 must
    // reduce by 4, which turns 9 x 40 into 3 x 10.
    for (int compressLevel : {0, 100}) {
        const int factor = compressLevel == 0 ? 1 : 4;
        LayerCollector collector;
        ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24), 50, compressLevel), 0);
        ExpectWellFormed(collector, canvas.Width(), canvas.Height(), factor);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyScanTest,
                         ::testing::Values(TinySize{1, 1}, TinySize{1, 7}, TinySize{7, 1}, TinySize{2, 2},
                                           TinySize{3, 3}, TinySize{17, 5}, TinySize{9, 40}),
                         [](const auto& test) {
                             // Test names may not contain spaces, so the form here is 17x5 and not
                             // the 17 x 5 of PrintTo.
                             return std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

TEST(FullPageTest, A4At300DpiIsCompressed) {
    // 2480 x 3508: the size of the pages the compressor is built for.
    ScanCanvas canvas(2480, 3508, {246, 244, 238});
    // The last line has its x-height top at 200 + 49 * 64 = 3336, so all 50 fit on the page. They
    // run to about x = 1854 and the lower ones reach into the photo's area.
    for (int line = 0; line < 50; ++line) {
        canvas.DrawTextLine(150, 200 + line * 64, 60, 26, 4, {20, 20, 25}, 1);
    }
    // Drawn after the text, the photo replaces the glyphs beneath it in both the colours and the
    // truth map, so those pixels are no longer recorded as ink.
    canvas.DrawPhoto({1300, 2400, 900, 700});
    canvas.AddNoise(3.0, 5);
    // Built before the clock starts, so that packing the bitmap is not part of the measured time.
    const std::vector<uint8_t> dib = canvas.ToDib(24);
    LayerCollector collector;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(collector.Run(RealCompressor(), dib, 50, 50), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The time is only printed; no limit is checked, as it depends on the machine and build.
    std::printf("full page compressed in %.3f s (this build)\n", seconds);
    ExpectWellFormed(collector, canvas.Width(), canvas.Height(), 3);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    EXPECT_GE(InkRecall(canvas, coverage, 1), 0.9);
}

} // namespace
} // namespace clusteringtest
