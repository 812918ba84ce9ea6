// The fixed-layer stand-in delivers exactly the layers its header documents.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <string>

namespace clusteringtest {
namespace {

// A failed assertion in SetUp skips the test body, so no test calls through a null pointer. The
// page is plain white, so the coloured layers checked below cannot have come from its content.
class FixtureCompressorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FixtureCompressor().Usable()) << FixtureCompressor().LoadError(); }
    std::vector<uint8_t> dib_ = ScanCanvas(64, 64, {255, 255, 255}).ToDib(24);
};

TEST_F(FixtureCompressorTest, DeliversTheDocumentedLayersInOrder) {
    LayerCollector collector;
    ASSERT_EQ(collector.Run(FixtureCompressor(), dib_), 0);
    const auto& layers = collector.Layers();
    ASSERT_EQ(layers.size(), 3u);

    const CapturedLayer& background = layers[0];
    EXPECT_EQ(background.isBackground, 1);
    EXPECT_EQ(background.format, 6);
    EXPECT_EQ(background.width, 16);
    EXPECT_EQ(background.height, 12);
    // 16 pixels of 3 bytes give 48, so rows carry no padding.
    EXPECT_EQ(background.stride, 48);
    EXPECT_EQ(background.r, 192);
    EXPECT_EQ(background.g, 128);
    EXPECT_EQ(background.b, 64);
    // The last pixel of the 16 x 12 image is read, which needs the full buffer. Byte 0 matches b
    // and byte 2 matches r, so pixels are stored blue first.
    EXPECT_EQ(background.BackgroundPixel(15, 11)[0], 64);
    EXPECT_EQ(background.BackgroundPixel(15, 11)[2], 192);

    struct Expected {
        int x, y, width, height, r, g, b, index;
    };
    const Expected expected[2] = {{8, 4, 24, 16, 255, 0, 0, 1}, {40, 20, 8, 8, 0, 0, 255, 2}};
    for (int i = 0; i < 2; ++i) {
        // The background comes first, so mask i is layer i + 1.
        const CapturedLayer& mask = layers[static_cast<size_t>(i) + 1];
        EXPECT_EQ(mask.isBackground, 0);
        EXPECT_EQ(mask.x, expected[i].x);
        EXPECT_EQ(mask.y, expected[i].y);
        EXPECT_EQ(mask.width, expected[i].width);
        EXPECT_EQ(mask.height, expected[i].height);
        EXPECT_EQ(mask.stride, expected[i].width);
        EXPECT_EQ(mask.r, expected[i].r);
        EXPECT_EQ(mask.g, expected[i].g);
        EXPECT_EQ(mask.b, expected[i].b);
        EXPECT_EQ(mask.index, expected[i].index);
        EXPECT_EQ(mask.colorNumber, 2);
    }
    const CapturedLayer& checker = layers[2];
    EXPECT_TRUE(checker.MaskBit(0, 0));
    EXPECT_FALSE(checker.MaskBit(1, 0));
    // The byte is nonzero, yet the pixel counts as clear because its lowest bit is 0. Code that
    // compares mask bytes with zero would read this layer wrongly.
    EXPECT_EQ(checker.pixels[1], 0xFE);
    EXPECT_TRUE(checker.MaskBit(1, 1));
}

// The value 99 fails before any layer is delivered, 98 only after the background. A caller must
// therefore expect layers from a run that ends in an error. The first run leaves the collector
// empty, so the one layer found at the end belongs to the second.
TEST_F(FixtureCompressorTest, FailsOnRequest) {
    LayerCollector collector;
    EXPECT_EQ(collector.Run(FixtureCompressor(), dib_, 99, 50), 3);
    EXPECT_TRUE(collector.Layers().empty());
    EXPECT_EQ(std::string(FixtureCompressor().errorString(3)), "fixture failure");
    EXPECT_EQ(collector.Run(FixtureCompressor(), dib_, 98, 50), 3);
    ASSERT_EQ(collector.Layers().size(), 1u);
    EXPECT_EQ(collector.Layers()[0].isBackground, 1);
}

} // namespace
} // namespace clusteringtest
