// The paper of a text page comes back as one flat colour: scanner grain, the wandering of local
// paper estimates near ink and lone outliers would each cost the background encoder bytes.
#include "TestScenes.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace clusteringtest
