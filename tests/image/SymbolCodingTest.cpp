#include "jbig2/SymbolCoding.h"
#include "jbig2/BilevelImage.h"
#include "jbig2/ComponentFinder.h"
#include "jbig2/SymbolPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using kimg::BilevelImage;

BilevelImage bitmapOf(const std::vector<std::string>& rows) {
    BilevelImage image(int(rows[0].size()), int(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#')
                image.row(int(y))[x / 8] |= uint8_t(0x80 >> (x % 8));
    return image;
}

// The reference page: "plus" 3x3 and "bar" 2x3 symbols, plus at (0,1), bar at (4,1), plus at (7,1).
TEST(SymbolCoding, ReproducesTheReferenceDictionaryAndTextRegion) {
    kimg::SymbolPage page{{}, {}, BilevelImage(12, 5)};
    page.symbols.push_back(bitmapOf({"##", "..", "##"}));    // ID 0: height 3, width 2
    page.symbols.push_back(bitmapOf({".#.", "###", ".#."})); // ID 1: height 3, width 3
    page.placements = {{1, 0, 1}, {0, 4, 1}, {1, 7, 1}};
    EXPECT_EQ(kimg::encodeSymbolDictionary(page.symbols),
              (std::vector<uint8_t>{0x67, 0xBC, 0x2F, 0xC3, 0x36, 0x7F, 0xFF, 0xAC}));
    EXPECT_EQ(kimg::encodeTextRegion(page), (std::vector<uint8_t>{0xA5, 0xFF, 0x56, 0xFF, 0xAC}));
}

TEST(SymbolCoding, ComponentsAreEightConnected) {
    const BilevelImage image = bitmapOf({
        "#.......##",
        ".#......#.",
        "..#.......",
        ".....###..",
        "....#...#.",
    });
    std::vector<kimg::ComponentBox> boxes;
    ASSERT_TRUE(kimg::findComponents(image, 100, boxes));
    // The diagonal line, the hook at the top right, and the bar with its two diagonal feet.
    ASSERT_EQ(boxes.size(), 3u);
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    auto asList = [](const kimg::ComponentBox& b) { return std::vector<int>{b.x, b.y, b.width, b.height}; };
    EXPECT_EQ(asList(boxes[0]), (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(asList(boxes[1]), (std::vector<int>{4, 3, 5, 2}));
    EXPECT_EQ(asList(boxes[2]), (std::vector<int>{8, 0, 2, 2}));
    EXPECT_FALSE(kimg::findComponents(image, 5, boxes)) << "seven runs exceed a budget of five";
}

TEST(SymbolCoding, RepeatedGlyphsBecomeSymbolsAndTheRestStays) {
    // Two copies of a 7 x 7 glyph, a 2 x 2 speck twice (too small to be worth a symbol), and a rule.
    const std::vector<std::string> glyph = {"#.....#", "#.....#", "#.....#", "#######",
                                            "#.....#", "#.....#", "#.....#"};
    std::vector<std::string> rows(9, std::string(40, '.'));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            rows[size_t(y)][size_t(x)] = glyph[size_t(y)][size_t(x)];
            rows[size_t(y)][size_t(10 + x)] = glyph[size_t(y)][size_t(x)];
        }
    for (int x : {20, 21, 25, 26})
        rows[0][size_t(x)] = rows[1][size_t(x)] = '#';
    for (int x = 30; x < 40; ++x)
        rows[8][size_t(x)] = '#';
    const kimg::SymbolPage split = kimg::splitIntoSymbols(bitmapOf(rows));
    ASSERT_EQ(split.symbols.size(), 1u);
    EXPECT_EQ(split.symbols[0].bits(), bitmapOf(glyph).bits());
    ASSERT_EQ(split.placements.size(), 2u);
    EXPECT_EQ(split.placements[0].x, 0);
    EXPECT_EQ(split.placements[1].x, 10);
    // The residual keeps the specks and the rule, and nothing of the repeated glyph.
    std::vector<std::string> rest(9, std::string(40, '.'));
    for (int x : {20, 21, 25, 26})
        rest[0][size_t(x)] = rest[1][size_t(x)] = '#';
    for (int x = 30; x < 40; ++x)
        rest[8][size_t(x)] = '#';
    EXPECT_EQ(split.residual.bits(), bitmapOf(rest).bits());
}

} // namespace
