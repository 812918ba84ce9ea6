// Scanned text through the whole compressor: the copies of each glyph come back as one bitmap, so the
// JBIG2 coder can code them once, and each copy still has the shape of its own letter.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace clusteringtest {
namespace {

struct MaskComponent {
    int left, top, width, height;
    std::vector<uint8_t> bits; // the component's own pixels in its box
};

// The 8-connected components of a mask layer.
std::vector<MaskComponent> ComponentsOf(const CapturedLayer& mask) {
    std::vector<int> label(static_cast<size_t>(mask.width) * mask.height, -1);
    std::vector<std::vector<std::pair<int, int>>> pixels;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.MaskBit(x, y) || label[static_cast<size_t>(y) * mask.width + x] >= 0) {
                continue;
            }
            pixels.emplace_back();
            std::vector<std::pair<int, int>> pending{{x, y}};
            label[static_cast<size_t>(y) * mask.width + x] = static_cast<int>(pixels.size() - 1);
            while (!pending.empty()) {
                const auto [px, py] = pending.back();
                pending.pop_back();
                pixels.back().emplace_back(px, py);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= mask.width || ny >= mask.height ||
                            !mask.MaskBit(nx, ny)) {
                            continue;
                        }
                        int& l = label[static_cast<size_t>(ny) * mask.width + nx];
                        if (l < 0) {
                            l = static_cast<int>(pixels.size() - 1);
                            pending.emplace_back(nx, ny);
                        }
                    }
                }
            }
        }
    }
    std::vector<MaskComponent> components;
    for (const auto& own : pixels) {
        int left = mask.width, top = mask.height, right = -1, bottom = -1;
        for (const auto& [x, y] : own) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        MaskComponent c{left, top, right - left + 1, bottom - top + 1, {}};
        c.bits.assign(static_cast<size_t>(c.width) * c.height, 0);
        for (const auto& [x, y] : own) {
            c.bits[static_cast<size_t>(y - top) * c.width + (x - left)] = 1;
        }
        components.push_back(std::move(c));
    }
    return components;
}

TEST(ScannedText, CopiesOfAGlyphShareOneBitmapAndKeepTheirLetter) {
    ASSERT_TRUE(RealCompressor().Usable()) << RealCompressor().LoadError();
    ScanCanvas canvas(900, 420, Rgb{246, 240, 226});
    for (int line = 0; line < 7; ++line) {
        canvas.DrawTextLine(30, 50 + line * 52, 30, 24, 3, Rgb{40, 40, 45}, 1);
    }
    // Soft edges in strong grain: without unification about half the glyphs have a bitmap of their own.
    canvas.Blur();
    canvas.Blur();
    canvas.AddNoise(8.0, 23);
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), canvas.ToDib(24), 50, 50), 0);
    const auto foreground = collector.Foreground();
    ASSERT_EQ(foreground.size(), 1u);
    const CapturedLayer& mask = *foreground[0];

    std::set<std::vector<uint8_t>> shapes;
    size_t glyphs = 0;
    for (const MaskComponent& c : ComponentsOf(mask)) {
        if (c.width * c.height < 48) {
            continue;
        }
        ++glyphs;
        std::vector<uint8_t> key = c.bits;
        key.push_back(static_cast<uint8_t>(c.width));
        key.push_back(static_cast<uint8_t>(c.height));
        shapes.insert(key);
        // The middle of a glyph's box is ink for l, t and the bar of e, paper in the counters of o
        // and n: a copy drawn with another letter's bitmap gets it wrong.
        const int cx = c.left + c.width / 2, cy = c.top + c.height / 2;
        EXPECT_EQ(c.bits[static_cast<size_t>(cy - c.top) * c.width + (cx - c.left)] != 0,
                  canvas.TruthAt(mask.x + cx, mask.y + cy) != 0)
            << "glyph at " << mask.x + c.left << ", " << mask.y + c.top;
    }
    EXPECT_GE(glyphs, 7u * 30u * 9 / 10);
    // Five letters; grain splits a letter into a few shapes at most.
    EXPECT_LE(shapes.size() * 10, glyphs) << shapes.size() << " shapes for " << glyphs << " glyphs";
}

} // namespace
} // namespace clusteringtest
