// Pictures stay pictures and text beside them stays text: no one-colour masks over a photo the grid
// cells do not see as one, and captions between photos kept whole in the masks.
#include "TestScenes.h"

#include <gtest/gtest.h>

namespace clusteringtest {
namespace {

double CoveredShare(const std::vector<int>& coverage, int width, const Box& box) {
    size_t covered = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            covered += coverage[static_cast<size_t>(y) * width + x] != 0 ? 1 : 0;
        }
    }
    return static_cast<double>(covered) / (static_cast<double>(box.width) * box.height);
}

TEST(SmoothPhotoTest, GetsNoMasks) {
    // Soft shading with leafy texture: no cell's colour jumps from its neighbours', so only the texture
    // around each dark or light spot tells it from ink on paper.
    const Box photo{60, 60, 640, 420};
    ScanCanvas canvas(760, 640, {244, 240, 228});
    canvas.DrawSmoothPhoto(photo);
    canvas.DrawTextLine(60, 540, 14, 28, 4, {25, 25, 30}, 1);
    canvas.Blur();
    canvas.AddNoise(3.0, 53);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    // A few of the darkest gaps may still pass for ink (the cells found no picture to start from):
    // taken as ink on paper, every gap would be a mask, over 5 % of the photo.
    EXPECT_LE(CoveredShare(coverage, canvas.Width(), photo), 0.03);
    EXPECT_GE(InkRecall(canvas, coverage, 1), 0.9);
}

TEST(CaptionTest, TextBetweenTwoPhotosStaysInk) {
    // A caption line in a gap of 48 pixels between two photos: the grid cells of the gap
    // differ from the photo cells above and below, as picture cells do.
    ScanCanvas canvas(800, 560, {246, 242, 232});
    canvas.DrawPhoto({40, 20, 700, 250});
    canvas.DrawTextLine(40, 290, 16, 20, 3, {20, 20, 25}, 1); // from 280 to 310
    canvas.DrawPhoto({40, 318, 700, 220});
    canvas.Blur();
    canvas.AddNoise(3.0, 59);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24)), 0);
    const std::vector<int> coverage = collector.PageCoverage(canvas.Width(), canvas.Height());
    EXPECT_GE(InkRecall(canvas, coverage, 1), 0.9);
    EXPECT_LE(CoveredShare(coverage, canvas.Width(), {40, 20, 700, 250}), 0.005);
}

} // namespace
} // namespace clusteringtest
