// sensitivity and compressLevel do what the header promises.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace clusteringtest {
namespace {

// Strong black text, and a separate line of faint grey text on flat paper.
ScanCanvas MakeFaintTextPage() {
    ScanCanvas canvas(600, 400, {240, 240, 240});
    canvas.DrawTextLine(30, 60, 12, 26, 4, {20, 20, 20}, 1);
    // The faint line differs from the paper by 62 levels, the strong one by 220.
    canvas.DrawTextLine(30, 300, 12, 26, 4, {178, 178, 178}, 2);
    canvas.Blur();
    canvas.AddNoise(3.0, 17);
    return canvas;
}

// Both runs get the same DIB, so only the sensitivity can explain a difference. The strong text
// must be found and stray masks stay rare at both ends, so the faint text may not be gained by
// masking paper.
TEST(SensitivityTest, HigherSensitivityFindsFainterStrokes) {
    const ScanCanvas canvas = MakeFaintTextPage();
    const std::vector<uint8_t> dib = canvas.ToDib(24);
    double faint[2] = {0, 0};
    const int sensitivities[2] = {0, 100};
    for (int i = 0; i < 2; ++i) {
        LayerCollector collector;
        ASSERT_EQ(collector.Run(RealCompressor(), dib, sensitivities[i], 50), 0);
        const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
        EXPECT_GE(InkRecall(canvas, coverage, 1), 0.85) << "sensitivity " << sensitivities[i];
        EXPECT_LE(StrayCoverage(canvas, coverage, 2), 0.02) << "sensitivity " << sensitivities[i];
        faint[i] = InkRecall(canvas, coverage, 2);
    }
    EXPECT_LE(faint[0], 0.2);
    EXPECT_GE(faint[1], 0.85);
}

// The inks differ by 40, 40 and 70 levels. At sensitivity 0 they must share a main layer, at 100
// each must have its own.
TEST(SensitivityTest, HigherSensitivityKeepsNearInksApart) {
    ScanCanvas canvas(600, 300, {250, 250, 250});
    canvas.DrawTextLine(30, 80, 12, 26, 5, {15, 15, 15}, 1);
    canvas.DrawTextLine(30, 200, 12, 26, 5, {55, 55, 85}, 2);
    canvas.Blur();
    canvas.AddNoise(2.0, 19);
    const std::vector<uint8_t> dib = canvas.ToDib(24);
    LayerCollector low, high;
    ASSERT_EQ(low.Run(RealCompressor(), dib, 0, 50), 0);
    ASSERT_EQ(high.Run(RealCompressor(), dib, 100, 50), 0);
    const std::vector<int> lowCoverage = low.PageCoverage(canvas.Width(), canvas.Height());
    const std::vector<int> highCoverage = high.PageCoverage(canvas.Width(), canvas.Height());
    EXPECT_EQ(MainLayerOf(canvas, lowCoverage, 1), MainLayerOf(canvas, lowCoverage, 2));
    EXPECT_NE(MainLayerOf(canvas, highCoverage, 1), MainLayerOf(canvas, highCoverage, 2));
}

TEST(SensitivityTest, OutOfRangeValuesAreClamped) {
    const ScanCanvas canvas = MakeFaintTextPage();
    const std::vector<uint8_t> dib = canvas.ToDib(24);
    LayerCollector atMost, above;
    ASSERT_EQ(atMost.Run(RealCompressor(), dib, 100, 50), 0);
    ASSERT_EQ(above.Run(RealCompressor(), dib, 1000, 50), 0);
    // Fatal, because the loop indexes both lists with the same i. Comparing pixels exactly also
    // relies on two runs over the same input giving the same result.
    ASSERT_EQ(atMost.Layers().size(), above.Layers().size());
    for (size_t i = 0; i < atMost.Layers().size(); ++i) {
        EXPECT_EQ(atMost.Layers()[i].pixels, above.Layers()[i].pixels);
    }
}

// A compress level and the background factor it must give on a 300 dpi page.
struct LevelCase {
    int compressLevel;
    int factor;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of LevelCase;
// it names the level in failure messages.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.compressLevel;
}

class CompressLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CompressLevelTest, PicksTheBackgroundFactor) {
    const ScanCanvas canvas = MakeTextPage();
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24), 50, GetParam().compressLevel), 0);
    const CapturedLayer& background = collector.Background();
    // Sizes round up so that a partial block at the edge keeps its pixel: factor 3 turns 400 x 300
    // into 134 x 100.
    EXPECT_EQ(background.width, (canvas.Width() + GetParam().factor - 1) / GetParam().factor);
    EXPECT_EQ(background.height, (canvas.Height() + GetParam().factor - 1) / GetParam().factor);
    // The masks stay at full resolution whatever the level.
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    EXPECT_GE(InkRecall(canvas, coverage, 1), 0.85);
}

// The pairs 16/17, 49/50 and 83/84 sit on both sides of each step. -5 and 250 must act like the
// nearest valid levels, 0 and 100.
INSTANTIATE_TEST_SUITE_P(Levels, CompressLevelTest,
                         ::testing::Values(LevelCase{-5, 1}, LevelCase{0, 1}, LevelCase{16, 1},
                                           LevelCase{17, 2}, LevelCase{49, 2}, LevelCase{50, 3},
                                           LevelCase{83, 3}, LevelCase{84, 4}, LevelCase{100, 4},
                                           LevelCase{250, 4}));

// The background's resolution is a property of the page, not of the scan: the factor grows with the dpi.
TEST(CompressLevelTest, BackgroundFactorFollowsTheDpi) {
    // The level stays at 50 and only the dpi varies. It reaches the compressor through the DIB, as
    // Run is given no resolution. The 480 x 360 page divides evenly by all four factors: 600 dpi
    // gives 80 x 60.
    const struct { int dpi, factor; } cases[] = {{150, 2}, {300, 3}, {400, 4}, {600, 6}};
    for (const auto& c : cases) {
        ScanCanvas canvas(480, 360, {240, 240, 240}, c.dpi);
        canvas.DrawTextLine(30, 60, 10, 26, 4, {20, 20, 20}, 1);
        canvas.AddNoise(3.0, 5);
        LayerCollector collector;
        ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24), 50, 50), 0);
        EXPECT_EQ(collector.Background().width, (canvas.Width() + c.factor - 1) / c.factor)
            << c.dpi << " dpi";
        EXPECT_EQ(collector.Background().height, (canvas.Height() + c.factor - 1) / c.factor)
            << c.dpi << " dpi";
    }
}

} // namespace
} // namespace clusteringtest
