// What the layers of a mixed page hold: text in its own colour in masks, paper, bands and photos in
// the background, and no trace of the text left in the background.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace clusteringtest {
namespace {

// gtest builds a new fixture object for each test, so the compressed page is kept in static
// members and the tests only read it. One compression thus serves the whole suite; a test that
// changed the canvas or the collector would change what the later ones see.
class MixedPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        canvas_ = new ScanCanvas(MixedPage::Make());
        collector_ = new LayerCollector();
        // The status is only stored here and checked in SetUp. The two 50s are sensitivity and
        // compress level; at 300 dpi that level gives a background factor of 3, so the 900 x 700
        // page gets a 300 x 234 background.
        result_ = collector_->Run(RealCompressor(), canvas_->ToDib(24), 50, 50);
        // One entry per scan pixel, row by row: 0 where no mask covers it, else the 1-based number
        // of a foreground layer, which is why lookups in Foreground() subtract 1.
        coverage_ = new std::vector<int>(collector_->PageCoverage(canvas_->Width(), canvas_->Height()));
    }
    static void TearDownTestSuite() {
        delete coverage_;
        delete collector_;
        delete canvas_;
    }
    // A fatal failure in SetUp keeps gtest from running the test body, so no test measures the
    // layers of a failed run. The load check comes first, so that a module that did not load is
    // reported with its own message.
    void SetUp() override {
        ASSERT_TRUE(RealCompressor().Usable()) << RealCompressor().LoadError();
        ASSERT_EQ(result_, 0);
    }

    // Mean absolute difference per channel between the background and `reference` over the pixels of
    // ink `inkId` (mapped into the smaller background).
    static double BackgroundErrorUnderInk(uint8_t inkId, Rgb reference) {
        const CapturedLayer& background = collector_->Background();
        double sum = 0;
        size_t count = 0;
        for (int y = 0; y < canvas_->Height(); ++y) {
            for (int x = 0; x < canvas_->Width(); ++x) {
                if (canvas_->TruthAt(x, y) != inkId) {
                    continue;
                }
                // Scaling by the two sizes keeps the result inside the background without
                // clamping: x = 899 gives 899 * 300 / 900 = 299, the last column, and y = 699
                // gives 699 * 234 / 700 = 233, the last row.
                const int bx = x * background.width / canvas_->Width();
                const int by = y * background.height / canvas_->Height();
                const uint8_t* p = background.BackgroundPixel(bx, by);
                // Background pixels are stored blue, green, red, hence the reversed indexes.
                sum += std::abs(p[2] - reference.r) + std::abs(p[1] - reference.g) +
                       std::abs(p[0] - reference.b);
                count += 3;
            }
        }
        // With no pixel of the ink on the canvas this is 0 / 0, a NaN, which fails EXPECT_LE, so a
        // wrong ink id cannot pass unnoticed.
        return sum / static_cast<double>(count);
    }

    static ScanCanvas* canvas_;
    static LayerCollector* collector_;
    static std::vector<int>* coverage_;
    static int32_t result_;
};

ScanCanvas* MixedPageTest::canvas_ = nullptr;
LayerCollector* MixedPageTest::collector_ = nullptr;
std::vector<int>* MixedPageTest::coverage_ = nullptr;
// Starts as a failure, so SetUp passes only after Run has stored a 0.
int32_t MixedPageTest::result_ = -1;

TEST_F(MixedPageTest, BackgroundComesFirstThenNumberedLayers) {
    const auto& layers = collector_->Layers();
    ASSERT_GE(layers.size(), 5u); // background and at least the four inks
    EXPECT_EQ(layers[0].isBackground, 1);
    EXPECT_EQ(layers[0].index, 0);
    // The background is not counted in colorNumber, yet carries the number too: with five layers,
    // all five must report 4, while their indexes run from 0 to 4.
    const int foreground = static_cast<int>(layers.size()) - 1;
    EXPECT_LE(foreground, 12);
    for (size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(layers[i].colorNumber, foreground);
        EXPECT_EQ(layers[i].index, static_cast<int>(i));
        if (i > 0) {
            EXPECT_EQ(layers[i].isBackground, 0);
        }
    }
}

// The two limits work against each other: a mask over the whole page would reach full recall but
// fail on stray pixels, and empty masks would do the reverse. Ink 4 is light on dark, so strokes
// brighter than their surroundings must be found as well.
TEST_F(MixedPageTest, MasksCoverTheStrokesAndNotThePaper) {
    for (uint8_t ink = 1; ink <= 4; ++ink) {
        EXPECT_GE(InkRecall(*canvas_, *coverage_, ink), 0.9) << "ink " << int(ink);
    }
    // The margin of two pixels forgives masks that take in the blurred rim of a stroke. Photo
    // pixels are not ink, so masks inside the photo count as stray here.
    EXPECT_LE(StrayCoverage(*canvas_, *coverage_, 2), 0.02);
}

// Checks both halves of the claim: hardly any mask pixel lies in the photo (at most 495 of its
// 99000), and the background really shows the photo there.
TEST_F(MixedPageTest, PhotoStaysInTheBackground) {
    const Box photo = MixedPage::kPhotoBox;
    size_t covered = 0;
    for (int y = photo.y; y < photo.y + photo.height; ++y) {
        for (int x = photo.x; x < photo.x + photo.width; ++x) {
            covered += (*coverage_)[static_cast<size_t>(y) * canvas_->Width() + x] != 0 ? 1 : 0;
        }
    }
    EXPECT_LE(static_cast<double>(covered) / (photo.width * photo.height), 0.005);

    const CapturedLayer& background = collector_->Background();
    // Recovers the reduction factor by rounding up, as the background size is itself rounded up:
    // (900 + 299) / 300 = 3.
    const int factor = (canvas_->Width() + background.width - 1) / background.width;
    double error = 0;
    size_t count = 0;
    // The inset of four scan pixels keeps the samples off the photo's blurred border.
    // Horizontally, bx runs from 524 / 3 = 174 to 281, which is scan columns 522 to 843 of a photo
    // spanning 520 to 849.
    for (int by = (photo.y + 4) / factor; by < (photo.y + photo.height - 4) / factor; ++by) {
        for (int bx = (photo.x + 4) / factor; bx < (photo.x + photo.width - 4) / factor; ++bx) {
            // Takes the top left scan pixel of the block that a background pixel stands for. A
            // single scan pixel still carries noise and fine detail, so the limit below is on the
            // mean error and not on each pixel.
            const Rgb scan = canvas_->At(bx * factor, by * factor);
            const uint8_t* p = background.BackgroundPixel(bx, by);
            error += std::abs(p[2] - scan.r) + std::abs(p[1] - scan.g) + std::abs(p[0] - scan.b);
            count += 3;
        }
    }
    EXPECT_LE(error / static_cast<double>(count), 12.0);
}

TEST_F(MixedPageTest, TextKeepsItsOwnColour) {
    struct Case {
        uint8_t ink;
        Rgb colour;
    };
    for (const Case& c : {Case{1, MixedPage::kBlack}, Case{2, MixedPage::kRed}, Case{3, MixedPage::kBlue},
                          Case{4, MixedPage::kLight}}) {
        const int layer = MainLayerOf(*canvas_, *coverage_, c.ink);
        // Layer 0 means that no mask covers the ink; without this stop, layer - 1 would wrap to a
        // huge index.
        ASSERT_GT(layer, 0) << "ink " << int(c.ink);
        const CapturedLayer& l = *collector_->Foreground()[static_cast<size_t>(layer - 1)];
        EXPECT_LE(MaxChannelDifference(l.r, l.g, l.b, c.colour), 30)
            << "ink " << int(c.ink) << " came out as " << l.r << " " << l.g << " " << l.b;
    }
}

// The three dark inks must differ pairwise, while the light one is compared with black only. Two
// inks without any layer would both give 0 and so fail as equal.
TEST_F(MixedPageTest, DistinctInksGetDistinctLayers) {
    const int black = MainLayerOf(*canvas_, *coverage_, 1);
    const int red = MainLayerOf(*canvas_, *coverage_, 2);
    const int blue = MainLayerOf(*canvas_, *coverage_, 3);
    const int light = MainLayerOf(*canvas_, *coverage_, 4);
    EXPECT_NE(black, red);
    EXPECT_NE(black, blue);
    EXPECT_NE(red, blue);
    EXPECT_NE(light, black);
}

TEST_F(MixedPageTest, DarkBandStaysInTheBackground) {
    const Box band = MixedPage::kBandBox;
    size_t covered = 0, area = 0;
    for (int y = band.y; y < band.y + band.height; ++y) {
        for (int x = band.x; x < band.x + band.width; ++x) {
            ++area;
            // Leaves out rows 358 to 403 around the light text, whose masks belong there. The 375
            // and 26 repeat the position and x-height of that line in MixedPage::Make, so they
            // must change together.
            const bool nearText = y >= 375 - 14 - 3 && y < 375 + 26 + 3;
            covered += !nearText && (*coverage_)[static_cast<size_t>(y) * canvas_->Width() + x] != 0 ? 1 : 0;
        }
    }
    // The area includes the rows of the text, so the limit is 484 covered pixels out of 440 x 110
    // = 48400.
    EXPECT_LE(static_cast<double>(covered) / static_cast<double>(area), 0.01);
}

// Each ink is compared with what it was drawn on: paper for inks 1 to 3, the band for ink 4. Black
// text left in place would differ from the paper by 219, 213 and 192, a mean of 208 against the
// limit of 8.
TEST_F(MixedPageTest, NoGhostsUnderRemovedText) {
    EXPECT_LE(BackgroundErrorUnderInk(1, MixedPage::kPaper), 8.0);
    EXPECT_LE(BackgroundErrorUnderInk(2, MixedPage::kPaper), 8.0);
    EXPECT_LE(BackgroundErrorUnderInk(3, MixedPage::kPaper), 8.0);
    EXPECT_LE(BackgroundErrorUnderInk(4, MixedPage::kBand), 8.0);
}

TEST_F(MixedPageTest, BackgroundReportsThePaperColour) {
    // The limit holds for the worst channel, so red, for example, must come out between 238 and
    // 250.
    EXPECT_LE(MaxChannelDifference(collector_->Background().r, collector_->Background().g,
                                   collector_->Background().b, MixedPage::kPaper),
              6);
}

TEST(ThinStrokeTest, ThinRulesJoinTheLayerOfTheirInk) {
    // Blur lightens two-pixel rules far more than the bold text of the same ink.
    const Rgb ink{20, 20, 20};
    ScanCanvas canvas(600, 400, {245, 245, 245});
    canvas.DrawTextLine(30, 80, 12, 26, 4, ink, 1);
    canvas.DrawTextLine(30, 200, 12, 26, 4, ink, 1);
    // The rules have the colour of the text but an ink id of their own, so their recall and their
    // layer can be measured apart from it.
    for (int i = 0; i < 6; ++i) {
        canvas.DrawRule({30 + i * 90, 300, 60, 2}, ink, 2);
        canvas.DrawRule({30 + i * 90, 340, 2, 40}, ink, 2);
    }
    canvas.Blur();
    canvas.AddNoise(3.0, 23);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    EXPECT_GE(InkRecall(canvas, coverage, 2), 0.9);
    const int text = MainLayerOf(canvas, coverage, 1);
    // Must come before the comparison: if neither ink had a layer, both results would be 0 and
    // count as equal.
    ASSERT_GT(text, 0);
    EXPECT_EQ(MainLayerOf(canvas, coverage, 2), text);
    const CapturedLayer& layer = *collector.Foreground()[static_cast<size_t>(text - 1)];
    EXPECT_LE(MaxChannelDifference(layer.r, layer.g, layer.b, ink), 30);
}

TEST(LineArtTest, HairlineRulesOfATableKeepTheirWeight) {
    // A table of one-pixel rules under a three-pixel top rule: the blur spreads each hairline into a
    // band three pixels wide at half the contrast of the ink.
    const Rgb ink{25, 25, 30};
    ScanCanvas canvas(800, 420, {244, 240, 230});
    // The width of 701 takes the rule to x = 750, the column of the last vertical one, and the
    // height of 201 below takes the verticals to y = 300, so the corners of the table close.
    canvas.DrawRule({50, 100, 701, 3}, ink, 1);
    for (const int y : {200, 300}) {
        canvas.DrawRule({50, y, 701, 1}, ink, 1);
    }
    for (const int x : {50, 300, 550, 750}) {
        canvas.DrawRule({x, 100, 1, 201}, ink, 1);
    }
    for (const int x : {57, 307, 557}) { // numbers close beside the rules, as in a tight table
        for (const int y : {145, 245}) {
            canvas.DrawTextLine(x, y, 5, 22, 3, ink, 2);
        }
    }
    canvas.Blur();
    canvas.AddNoise(3.0, 37);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    EXPECT_GE(InkRecall(canvas, coverage, 1), 0.95);
    EXPECT_GE(InkRecall(canvas, coverage, 2), 0.9);
    // Width of the vertical hairlines between the rows of the table, away from the crossings.
    int covered = 0, samples = 0;
    // The rows lie strictly between the rules at 200 and 300. The window reaches four pixels to
    // each side, short of the numbers that start seven pixels to the right of a rule.
    for (const int x : {300, 550, 750}) {
        for (int y = 215; y < 290; ++y) {
            for (int dx = -4; dx <= 4; ++dx) {
                covered += coverage[static_cast<size_t>(y) * canvas.Width() + x + dx] != 0 ? 1 : 0;
            }
            ++samples;
        }
    }
    // Mean mask width over 3 x 75 = 225 rows. A mask of the whole blurred band would give 3;
    // together with the recall limit above, this holds the hairlines close to their drawn width of
    // one pixel.
    EXPECT_LE(static_cast<double>(covered) / samples, 1.5);
}

TEST(BoldStrokeTest, HeadlineStrokesAreInkThroughout) {
    // Letters 100 pixels high with 12-pixel strokes: a bold headline of about 32 points.
    const Rgb ink{30, 30, 35};
    ScanCanvas canvas(500, 300, {240, 236, 228});
    canvas.DrawTextLine(30, 120, 5, 100, 12, ink, 1);
    canvas.Blur();
    canvas.AddNoise(3.0, 29);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    // Masks that held only the outline of a wide stroke would fail here: one pixel on each side of
    // a 12-pixel stroke is about a sixth of it.
    EXPECT_GE(InkRecall(canvas, coverage, 1), 0.95);
    EXPECT_LE(StrayCoverage(canvas, coverage, 2), 0.02);
    const int layer = MainLayerOf(canvas, coverage, 1);
    ASSERT_GT(layer, 0);
    const CapturedLayer& l = *collector.Foreground()[static_cast<size_t>(layer - 1)];
    EXPECT_LE(MaxChannelDifference(l.r, l.g, l.b, ink), 20);
}

// What a reader sees at a scan pixel: the colour of the layer that covers it, else the background.
Rgb Composite(const LayerCollector& collector, const std::vector<int>& coverage, const ScanCanvas& canvas,
              int x, int y) {
    const int layer = coverage[static_cast<size_t>(y) * canvas.Width() + x];
    if (layer > 0) {
        const CapturedLayer& l = *collector.Foreground()[static_cast<size_t>(layer - 1)];
        return {static_cast<uint8_t>(l.r), static_cast<uint8_t>(l.g), static_cast<uint8_t>(l.b)};
    }
    const CapturedLayer& background = collector.Background();
    const uint8_t* p = background.BackgroundPixel(x * background.width / canvas.Width(),
                                                  y * background.height / canvas.Height());
    return {p[2], p[1], p[0]};
}

// Whether every pixel within `radius` of x, y has the same truth as x, y: away from blurred edges.
bool InsideItsRegion(const ScanCanvas& canvas, int x, int y, int radius) {
    // The window is cut at the page border, so a pixel there can still count as inside; only real
    // neighbours are compared.
    for (int j = std::max(0, y - radius); j <= std::min(canvas.Height() - 1, y + radius); ++j) {
        for (int i = std::max(0, x - radius); i <= std::min(canvas.Width() - 1, x + radius); ++i) {
            if (canvas.TruthAt(i, j) != canvas.TruthAt(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(LargeLetterTest, ColouredLettersWiderThanACellStayWhole) {
    // Title letters 200 pixels high with strokes of one to two grid cells: cells inside the thicker
    // parts take the letter's colour for their paper, and cells inside a counter the paper again.
    // Pieces of a letter painted as masks beside the background's part of it leave seams.
    const Rgb paper{245, 240, 226};
    const Rgb magenta{240, 20, 220};
    ScanCanvas canvas(1400, 1400, paper);
    for (int i = 0; i < 8; ++i) {
        // Strokes grow from 30 to 58 pixels and the tops shift by 0, 7 or 14, so the letters meet
        // the grid in different positions.
        const int stroke = 30 + i * 4, x = 40 + i * 165, y = 60 + (i % 3) * 7;
        canvas.DrawRule({x, y, stroke, 200}, magenta, 1);                // stem
        canvas.DrawRule({x, y + 200 - stroke, 120, stroke}, magenta, 1); // foot
        canvas.DrawRule({x, y + 300, 130, stroke}, magenta, 1);          // bar of a T
        canvas.DrawRule({x + 65 - stroke / 2, y + 300, stroke, 200}, magenta, 1);
    }
    for (int i = 0; i < 4; ++i) { // an O: paper seen through the letter
        // Strokes of 50 to 68 pixels leave openings 140 down to 104 pixels wide, where the paper
        // has to show again.
        const int stroke = 50 + i * 6, x = 40 + i * 330, y = 1100;
        canvas.DrawRule({x, y, 240, stroke}, magenta, 1);
        canvas.DrawRule({x, y + 240 - stroke, 240, stroke}, magenta, 1);
        canvas.DrawRule({x, y, stroke, 240}, magenta, 1);
        canvas.DrawRule({x + 240 - stroke, y, stroke, 240}, magenta, 1);
    }
    canvas.Blur();
    canvas.AddNoise(3.0, 31);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    size_t wrong = 0, inside = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            // A radius of 4 skips the blurred edges, where neither pure colour is the right
            // answer. Letters and paper are both checked.
            if (!InsideItsRegion(canvas, x, y, 4)) {
                continue;
            }
            const Rgb seen = Composite(collector, coverage, canvas, x, y);
            const Rgb truth = canvas.TruthAt(x, y) == 1 ? magenta : paper;
            ++inside;
            // Paper and magenta differ by 220 in green, so a piece shown in the other colour is
            // far beyond 48, while noise and small colour shifts stay below it.
            wrong += MaxChannelDifference(seen.r, seen.g, seen.b, truth) > 48 ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0u) << "of " << inside << " pixels away from the edges";
}

TEST(ChartTest, LinesOfManyColoursTouchingTheAxesKeepTheirColours) {
    // The curves of a chart start at its axes, so axes and curves are one connected drawing.
    const Rgb axes{30, 30, 30};
    const Rgb curves[] = {{200, 40, 40}, {40, 150, 60}, {40, 70, 200}, {230, 140, 20}};
    ScanCanvas canvas(900, 600, {245, 241, 230});
    canvas.DrawRule({100, 60, 3, 480}, axes, 1);
    canvas.DrawRule({100, 537, 700, 3}, axes, 1);
    for (int i = 0; i < 4; ++i) {
        // The vertical axis covers columns 100 to 102, so a curve starting at 103 touches it
        // without overlapping.
        canvas.DrawRule({103, 120 + i * 100, 600, 5}, curves[i], static_cast<uint8_t>(2 + i));
    }
    canvas.Blur();
    canvas.AddNoise(3.0, 41);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    for (int i = 0; i < 4; ++i) {
        size_t wrong = 0, inside = 0;
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) {
                // Radius 1 leaves the middle three rows of a five-pixel curve and drops its ends,
                // 598 x 3 = 1794 pixels in all, of which 5 percent, or 89, may be off.
                if (canvas.TruthAt(x, y) != 2 + i || !InsideItsRegion(canvas, x, y, 1)) {
                    continue;
                }
                const Rgb seen = Composite(collector, coverage, canvas, x, y);
                ++inside;
                wrong += MaxChannelDifference(seen.r, seen.g, seen.b, curves[i]) > 40 ? 1 : 0;
            }
        }
        EXPECT_LE(static_cast<double>(wrong) / static_cast<double>(inside), 0.05) << "curve " << i;
    }
}

} // namespace
} // namespace clusteringtest
