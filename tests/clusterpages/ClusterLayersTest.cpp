#include "imaging/ClusterLayers.h"

#include <gtest/gtest.h>

using namespace kestrel;

TEST(ClusterGeometry, FixedPageScalesUniformlyAndCentres) {
    const ClusterGeometry geometry = ClusterGeometry::For(2480, 3300, 595, 842, true);
    EXPECT_TRUE(geometry.fitted);
    EXPECT_NEAR(geometry.scaleX, 0.23992, 1e-5);
    EXPECT_EQ(geometry.scaleY, geometry.scaleX);
    EXPECT_NEAR(geometry.offsetY, 25.13, 0.01);
    EXPECT_EQ(geometry.offsetX, 0);
    const auto box = geometry.LayerBox(100, 200, 50, 20, 3300, 300, 300);
    EXPECT_NEAR(box.x, 23.99, 0.01);
    EXPECT_NEAR(box.y, 764.08, 0.01);
    EXPECT_NEAR(box.width, 12.00, 0.01);
    EXPECT_NEAR(box.height, 4.80, 0.01);
}

TEST(ClusterGeometry, FreePagePlacesLayersAtTheScansResolution) {
    const ClusterGeometry geometry = ClusterGeometry::For(2480, 3508, 595, 842, false);
    EXPECT_FALSE(geometry.fitted);
    EXPECT_EQ(geometry.pageHeight, 842);
    const auto box = geometry.LayerBox(300, 0, 600, 300, 3508, 300, 300);
    EXPECT_FLOAT_EQ(box.x, 72);
    EXPECT_FLOAT_EQ(box.y, 72 * (3508 - 300) / 300.0f);
    EXPECT_FLOAT_EQ(box.width, 144);
}

TEST(ClusterLayers, BackgroundBecomesABottomUpDib) {
    const int32_t width = 3, height = 2, stride = 12;
    std::vector<uint8_t> pixels(stride * height, 0);
    for (int i = 0; i < 9; ++i)
        pixels[i] = static_cast<uint8_t>(i + 1); // top row
    const ClusterImage layer{stride * height, pixels.data(), width, height, stride, 6};
    const auto dib = BackgroundDib(layer, 300, 300);
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->size(), 40u + 12u * 2u);
    EXPECT_EQ(static_cast<uint8_t>((*dib)[24]) | static_cast<uint8_t>((*dib)[25]) << 8, 11811); // 300 dpi
    EXPECT_EQ((*dib)[40], 0);      // the bottom row comes first
    EXPECT_EQ((*dib)[40 + 12], 1); // then the top row
    EXPECT_EQ((*dib)[40 + 12 + 8], 9);
    const ClusterImage shortLayer{10, pixels.data(), width, height, stride, 6};
    EXPECT_FALSE(BackgroundDib(shortLayer, 300, 300));
}

TEST(ClusterLayers, MasksPackTheLowestBitMostSignificantFirst) {
    const int32_t width = 10, height = 2;
    std::vector<uint8_t> pixels(width * height, 0);
    pixels[0] = 1;
    pixels[9] = 3;
    pixels[width + 1] = 2; // lowest bit clear: not a layer pixel
    pixels[width + 7] = 0xFF;
    const ClusterImage layer{width * height, pixels.data(), width, height, width, 0};
    const auto mask = PackMask(layer);
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->size(), 8u);
    EXPECT_EQ((*mask)[0], 0x80);
    EXPECT_EQ((*mask)[1], 0x40);
    EXPECT_EQ((*mask)[4], 0x01);
    EXPECT_EQ((*mask)[5], 0x00);
}

// A 64 x 64 background of flat paper with the first `busyBlocks` 8 x 8 blocks (row by row) holding a
// checkerboard, as a picture would.
std::vector<uint8_t> BackgroundWithBusyBlocks(int busyBlocks) {
    constexpr int side = 64, stride = side * 3;
    std::vector<uint8_t> pixels(stride * side, 230);
    for (int block = 0; block < busyBlocks; ++block)
        for (int y = block / 8 * 8; y < block / 8 * 8 + 8; ++y)
            for (int x = block % 8 * 8; x < block % 8 * 8 + 8; ++x)
                pixels[y * stride + x * 3 + 1] = (x + y) % 2 ? 40 : 230;
    return pixels;
}

TEST(ClusterLayers, BackgroundRateFollowsThePictureShare) {
    struct Case {
        int busyBlocks, quality, expected;
    } cases[] = {
        {64, 40, 40},  // all picture: the configured ratio for the layer
        {32, 40, 40},  // half: its pictures at half that ratio make the configured one
        {16, 40, 27},  // a quarter: twice the ratio, one doubling of 12.5 steps (rounded away from 0)
        {8, 40, 15},   // an eighth: four times
        {1, 40, 2},    // a speck of picture counts as a sixteenth: eight times
        {0, 20, 1},    // and quality stays at least 1
        {0, 100, 100}, // lossless stays lossless
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> pixels = BackgroundWithBusyBlocks(c.busyBlocks);
        const ClusterImage layer{static_cast<int64_t>(pixels.size()), pixels.data(), 64, 64, 64 * 3, 6};
        EXPECT_EQ(BackgroundJp2Quality(layer, c.quality), c.expected) << c.busyBlocks << " busy blocks";
    }
    const std::vector<uint8_t> pixels = BackgroundWithBusyBlocks(0);
    const ClusterImage shortLayer{100, pixels.data(), 64, 64, 64 * 3, 6};
    EXPECT_EQ(BackgroundJp2Quality(shortLayer, 40), 40); // a malformed layer is left to the encoder's checks
}
