// The paper of a text page comes back as one flat colour: scanner grain, the wandering of local
// paper estimates near ink and lone outliers would each cost the background encoder bytes.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace clusteringtest {
namespace {

struct PaperCase {
    double noise;
    int compressLevel;
    // Share of the background in the paper colour. Strong reduction averages few pixels in the
    // blocks beside ink, which must still come back flat.
    double flatShare;
};

class FlatPaperTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(FlatPaperTest, PaperIsOneColour) {
    ASSERT_TRUE(RealCompressor().Usable()) << RealCompressor().LoadError();
    const Rgb paper{246, 240, 226};
    ScanCanvas canvas(700, 500, paper);
    for (int line = 0; line < 8; ++line) {
        canvas.DrawTextLine(30, 50 + line * 55, 14, 24, 3, {40, 40, 45}, 1);
    }
    canvas.Blur();
    canvas.AddNoise(GetParam().noise, 41);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24), 50, GetParam().compressLevel), 0);
    const CapturedLayer& background = collector.Background();
    std::map<std::tuple<int, int, int>, size_t> colours;
    for (int y = 0; y < background.height; ++y) {
        for (int x = 0; x < background.width; ++x) {
            const uint8_t* p = background.BackgroundPixel(x, y);
            ++colours[{p[2], p[1], p[0]}];
        }
    }
    auto most = colours.begin();
    for (auto it = colours.begin(); it != colours.end(); ++it) {
        most = it->second > most->second ? it : most;
    }
    const auto [r, g, b] = most->first;
    EXPECT_LE(MaxChannelDifference(r, g, b, paper), 3);
    const double share =
        static_cast<double>(most->second) / (static_cast<double>(background.width) * background.height);
    EXPECT_GE(share, GetParam().flatShare) << colours.size() << " colours";
}

INSTANTIATE_TEST_SUITE_P(Grain, FlatPaperTest,
                         ::testing::Values(PaperCase{2.0, 50, 0.995}, PaperCase{4.0, 50, 0.995},
                                           PaperCase{4.0, 0, 0.995}, PaperCase{4.0, 100, 0.9995},
                                           PaperCase{6.0, 100, 0.997}));

// Grain over a picture is smoothed away without blurring the picture: the background comes closer to
// the grain-free picture than a plain block mean of the grainy scan, and its border stays sharp.
TEST(PictureGrain, SmoothedWithoutBlurringThePicture) {
    ASSERT_TRUE(RealCompressor().Usable()) << RealCompressor().LoadError();
    const Rgb paper{246, 240, 226};
    const Box photo{200, 80, 300, 240};
    ScanCanvas clean(600, 400, paper);
    clean.DrawPhoto(photo);
    ScanCanvas grainy = clean;
    grainy.AddNoise(6.0, 5);
    LayerCollector collector;
    // Level 40: half resolution, so each background pixel is a 2 x 2 block of the scan.
    ASSERT_EQ(collector.Run(RealCompressor(), grainy.ToDib(24), 50, 40), 0);
    const CapturedLayer& background = collector.Background();
    ASSERT_EQ(background.width, 300);
    const auto blockMean = [](const ScanCanvas& canvas, int bx, int by, int channel) {
        int sum = 0;
        for (int y = by * 2; y < by * 2 + 2; ++y) {
            for (int x = bx * 2; x < bx * 2 + 2; ++x) {
                const Rgb c = canvas.At(x, y);
                sum += channel == 0 ? c.r : channel == 1 ? c.g : c.b;
            }
        }
        return sum / 4.0;
    };
    // Grain shows as differences between neighbouring pixels beyond those of the picture itself.
    double cleanSteps = 0, grainySteps = 0, backgroundSteps = 0;
    for (int by = photo.y / 2 + 3; by < (photo.y + photo.height) / 2 - 3; ++by) {
        for (int bx = photo.x / 2 + 3; bx < (photo.x + photo.width) / 2 - 3; ++bx) {
            const uint8_t* p = background.BackgroundPixel(bx, by);
            const uint8_t* q = background.BackgroundPixel(bx + 1, by);
            for (int k = 0; k < 3; ++k) {
                cleanSteps += std::abs(blockMean(clean, bx + 1, by, k) - blockMean(clean, bx, by, k));
                grainySteps += std::abs(blockMean(grainy, bx + 1, by, k) - blockMean(grainy, bx, by, k));
                backgroundSteps += std::abs(q[2 - k] - p[2 - k]);
            }
        }
    }
    EXPECT_LT(backgroundSteps - cleanSteps, (grainySteps - cleanSteps) / 2) << "grain left";
    EXPECT_GT(backgroundSteps, cleanSteps * 0.9) << "picture blurred";
    // Across the left border: paper one pixel out, the picture one pixel in.
    for (int by = photo.y / 2 + 3; by < (photo.y + photo.height) / 2 - 3; by += 7) {
        const uint8_t* outside = background.BackgroundPixel(photo.x / 2 - 1, by);
        EXPECT_LE(MaxChannelDifference(outside[2], outside[1], outside[0], paper), 8) << "row " << by;
        const uint8_t* inside = background.BackgroundPixel(photo.x / 2, by);
        const Rgb expected{static_cast<uint8_t>(std::lround(blockMean(clean, photo.x / 2, by, 0))),
                           static_cast<uint8_t>(std::lround(blockMean(clean, photo.x / 2, by, 1))),
                           static_cast<uint8_t>(std::lround(blockMean(clean, photo.x / 2, by, 2)))};
        EXPECT_LE(MaxChannelDifference(inside[2], inside[1], inside[0], expected), 16) << "row " << by;
    }
}

} // namespace
} // namespace clusteringtest
