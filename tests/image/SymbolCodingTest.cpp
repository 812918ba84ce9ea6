#include "jbig2/SymbolCoding.h"
#include "jbig2/BilevelImage.h"
#include "jbig2/ComponentFinder.h"
#include "jbig2/Jbig2StreamWriter.h"
#include "jbig2/SymbolPage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
    kimg::SymbolPage page{{}, {}, {}, BilevelImage(12, 5)};
    page.symbols.push_back(bitmapOf({"##", "..", "##"}));    // ID 0: height 3, width 2
    page.symbols.push_back(bitmapOf({".#.", "###", ".#."})); // ID 1: height 3, width 3
    page.placements = {{1, 0, 1}, {0, 4, 1}, {1, 7, 1}};
    EXPECT_EQ(kimg::encodeSymbolDictionary(page.symbols),
              (std::vector<uint8_t>{0x67, 0xBC, 0x2F, 0xC3, 0x36, 0x7F, 0xFF, 0xAC}));
    kimg::TextRegionLayout topLeft;
    EXPECT_EQ(topLeft.flags(), 0x0010);
    EXPECT_EQ(kimg::encodeTextRegion(page, 2, topLeft), (std::vector<uint8_t>{0xA5, 0xFF, 0x56, 0xFF, 0xAC}));
}

TEST(SymbolCoding, ComponentsAreEightConnected) {
    const BilevelImage image = bitmapOf({
        "#.......##",
        ".#......#.",
        "..#.......",
        ".....###..",
        "....#...#.",
    });
    kimg::Components components;
    ASSERT_TRUE(kimg::findComponents(image, 100, components));
    std::vector<kimg::ComponentBox> boxes;
    for (size_t i = 0; i < components.size(); ++i)
        boxes.push_back(components.box(i));
    // The diagonal line, the hook at the top right, and the bar with its two diagonal feet.
    ASSERT_EQ(boxes.size(), 3u);
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    auto asList = [](const kimg::ComponentBox& b) { return std::vector<int>{b.x, b.y, b.width, b.height}; };
    EXPECT_EQ(asList(boxes[0]), (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(asList(boxes[1]), (std::vector<int>{4, 3, 5, 2}));
    EXPECT_EQ(asList(boxes[2]), (std::vector<int>{8, 0, 2, 2}));
    EXPECT_FALSE(kimg::findComponents(image, 5, components)) << "seven runs exceed a budget of five";
}

// An H of 9 x 11 pixels.
const std::vector<std::string> kGlyph = {"##.....##", "##.....##", "##.....##", "##.....##",
                                         "##.....##", "#########", "##.....##", "##.....##",
                                         "##.....##", "##.....##", "##.....##"};

// Two copies of kGlyph at x = 0 and 12 (the second with `change` applied), two 2 x 2 specks (too small
// to be worth a symbol) and a rule.
std::vector<std::string> pageWithTwoCopies(const std::function<void(std::vector<std::string>&)>& change) {
    std::vector<std::string> rows(13, std::string(46, '.'));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 9; ++x) {
            rows[size_t(y)][size_t(x)] = kGlyph[size_t(y)][size_t(x)];
            rows[size_t(y)][size_t(12 + x)] = kGlyph[size_t(y)][size_t(x)];
        }
    change(rows);
    for (int x : {26, 27, 31, 32})
        rows[0][size_t(x)] = rows[1][size_t(x)] = '#';
    for (int x = 36; x < 46; ++x)
        rows[12][size_t(x)] = '#';
    return rows;
}

TEST(SymbolCoding, RepeatedGlyphsBecomeSymbolsAndTheRestStays) {
    const kimg::SymbolPage split = kimg::splitIntoSymbols(bitmapOf(pageWithTwoCopies([](auto&) {})), {});
    ASSERT_EQ(split.symbols.size(), 1u);
    EXPECT_EQ(split.symbols[0].bits(), bitmapOf(kGlyph).bits());
    ASSERT_EQ(split.placements.size(), 2u);
    EXPECT_EQ(split.placements[0].x, 0);
    EXPECT_EQ(split.placements[1].x, 12);
    EXPECT_TRUE(split.refinements.empty()) << "exact copies are the symbol itself";
    // The residual keeps the specks and the rule, and nothing of the repeated glyph.
    EXPECT_EQ(split.residual.bits(), bitmapOf(pageWithTwoCopies([](auto& rows) {
                                         for (int y = 0; y < 11; ++y)
                                             rows[size_t(y)] = std::string(46, '.');
                                     })).bits());
}

TEST(SymbolCoding, ACopyThatDiffersIsRefinedToItsOwnPixels) {
    // The second copy has a pixel more on its crossbar's edge and one less at a foot.
    const kimg::BilevelImage page = bitmapOf(pageWithTwoCopies([](auto& rows) {
        rows[4][16] = '#';
        rows[10][12] = '.';
    }));
    const kimg::SymbolPage split = kimg::splitIntoSymbols(page, {});
    ASSERT_EQ(split.symbols.size(), 1u);
    ASSERT_EQ(split.placements.size(), 2u);
    ASSERT_EQ(split.refinements.size(), 1u);
    // Placing the symbol and the refined bitmap over the residual gives the page back.
    kimg::BilevelImage decoded = split.residual;
    for (const auto& placement : split.placements)
        decoded.paste(placement.refined < 0 ? split.symbols[placement.symbol]
                                            : split.refinements[size_t(placement.refined)],
                      placement.x, placement.y);
    EXPECT_EQ(decoded.bits(), page.bits());
}

TEST(SymbolCoding, ExactCopiesOfAShapeGetASymbolOfTheirOwn) {
    // Three copies of the H, and three of the H with a pixel more above its crossbar (as the colour
    // clustering leaves the copies of a glyph): refined from one symbol, each copy of the second
    // shape would cost a refinement; with a symbol of its own, none does.
    std::vector<std::string> rows(11, std::string(72, '.'));
    for (int copy = 0; copy < 6; ++copy) {
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 9; ++x)
                rows[size_t(y)][size_t(12 * copy + x)] = kGlyph[size_t(y)][size_t(x)];
        if (copy % 2)
            rows[4][size_t(12 * copy + 4)] = '#';
    }
    const kimg::SymbolPage split = kimg::splitIntoSymbols(bitmapOf(rows), {});
    EXPECT_EQ(split.symbols.size(), 2u);
    EXPECT_EQ(split.placements.size(), 6u);
    EXPECT_TRUE(split.refinements.empty());
}

TEST(SymbolCoding, APageWhoseGlyphsDoNotPayForSymbolsIsOneGenericRegion) {
    // Bars of a small alphabet with every eighth edge pixel flipped: the bars cost the generic region
    // little, each copy's flips cost the refinement as much, and each shape is placed only a few times.
    constexpr int kWidth = 701, kHeight = 430;
    const std::vector<kimgtest::Bytes> rows =
        kimgtest::roughenEdges(kimgtest::textLikePage(kWidth, kHeight, 17), kWidth, 23);
    const kimg::BilevelImage page = kimg::BilevelImage::fromRows(
        kimgtest::flatten(rows, rows[0].size()).data(), kWidth, kHeight, rows[0].size());
    ASSERT_FALSE(kimg::splitIntoSymbols(page, {}).symbols.empty());
    EXPECT_EQ(kimg::writeJbig2Page(page, 0, 0, {}), kimg::writeJbig2GenericPage(page, 0, 0));
}

} // namespace
