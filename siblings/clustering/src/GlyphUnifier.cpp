#include "GlyphUnifier.h"

#include "ComponentLabeler.h"
#include "StrokeRuns.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace colourclustering {
namespace {

// The repeat coder leaves large shapes and boxes under this area to the generic coder.
constexpr int32_t kMaxGlyphSide = 256;
constexpr int32_t kMinGlyphBox = 48;
// Grain moves a few edge pixels of a glyph; a fifth of its pixels is far more than that and far less
// than what tells two letters of one box apart.
constexpr int64_t kDifferenceNumerator = 1;
constexpr int64_t kDifferenceDenominator = 5;

struct Glyph {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1; // inclusive
    int64_t area = 0;
    std::vector<size_t> runs;
    std::vector<uint8_t> bits;   // the glyph's own pixels in its box
    std::vector<uint8_t> grown;  // the same, grown by one pixel in all eight directions
    std::vector<uint32_t> votes; // of a shape: for each pixel, how many of its glyphs have it
    uint32_t members = 0;        // of a shape: the glyphs that take its bitmap, itself included

    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

StrokeRuns RunsOf(const MaskBitmap& mask) {
    StrokeRuns runs;
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint8_t* row = &mask.pixels[static_cast<size_t>(y) * mask.width];
        for (int32_t x = 0; x < mask.width;) {
            if ((row[x] & 1) == 0) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < mask.width && (row[x] & 1) != 0) {
                ++x;
            }
            runs.push_back({y, start, x});
        }
    }
    return runs;
}

std::vector<Glyph> GroupRuns(const StrokeRuns& runs, const RunLabels& labels) {
    std::vector<Glyph> glyphs(static_cast<size_t>(labels.componentCount));
    for (size_t i = 0; i < runs.size(); ++i) {
        Glyph& g = glyphs[static_cast<size_t>(labels.componentOfRun[i])];
        const StrokeRun& run = runs[i];
        g.left = std::min(g.left, run.x0);
        g.right = std::max(g.right, run.x1 - 1);
        g.top = std::min(g.top, run.y);
        g.bottom = std::max(g.bottom, run.y);
        g.area += run.x1 - run.x0;
        g.runs.push_back(i);
    }
    return glyphs;
}

bool IsCandidate(const Glyph& g) {
    return g.Width() <= kMaxGlyphSide && g.Height() <= kMaxGlyphSide &&
           static_cast<int64_t>(g.Width()) * g.Height() >= kMinGlyphBox;
}

// Whether the glyph's box holds pixels of other components: such a box is never coded as a repeat.
bool SharesBox(const Glyph& g, const MaskBitmap& mask) {
    int64_t inBox = 0;
    for (int32_t y = g.top; y <= g.bottom; ++y) {
        const uint8_t* row = &mask.pixels[static_cast<size_t>(y) * mask.width];
        for (int32_t x = g.left; x <= g.right; ++x) {
            inBox += row[x] & 1;
        }
    }
    return inBox != g.area;
}

void DrawBitmaps(Glyph& g, const StrokeRuns& runs) {
    const int32_t w = g.Width(), h = g.Height();
    g.bits.assign(static_cast<size_t>(w) * h, 0);
    for (const size_t i : g.runs) {
        const StrokeRun& run = runs[i];
        std::memset(&g.bits[static_cast<size_t>(run.y - g.top) * w + (run.x0 - g.left)], 1,
                    static_cast<size_t>(run.x1 - run.x0));
    }
    g.grown.assign(g.bits.size(), 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (g.bits[static_cast<size_t>(y) * w + x] == 0) {
                continue;
            }
            for (int32_t gy = std::max(0, y - 1); gy <= std::min(h - 1, y + 1); ++gy) {
                for (int32_t gx = std::max(0, x - 1); gx <= std::min(w - 1, x + 1); ++gx) {
                    g.grown[static_cast<size_t>(gy) * w + gx] = 1;
                }
            }
        }
    }
}

// The number of differing pixels of two glyphs with the same box, or -1 when they are not alike.
int64_t Difference(const Glyph& a, const Glyph& b) {
    const int64_t limit = std::min(a.area, b.area) * kDifferenceNumerator / kDifferenceDenominator;
    if (std::abs(a.area - b.area) > limit) {
        return -1;
    }
    int64_t differing = 0;
    for (size_t i = 0; i < a.bits.size(); ++i) {
        if (a.bits[i] == b.bits[i]) {
            continue;
        }
        if ((a.bits[i] != 0 && b.grown[i] == 0) || (b.bits[i] != 0 && a.grown[i] == 0) ||
            ++differing > limit) {
            return -1;
        }
    }
    return differing;
}

uint64_t SizeKey(const Glyph& g) {
    return static_cast<uint64_t>(g.Width()) << 32 | static_cast<uint32_t>(g.Height());
}

void Redraw(MaskBitmap& mask, const StrokeRuns& runs, const Glyph& glyph, const Glyph& shape) {
    for (const size_t i : glyph.runs) {
        const StrokeRun& run = runs[i];
        std::memset(&mask.pixels[static_cast<size_t>(run.y) * mask.width + run.x0], 0,
                    static_cast<size_t>(run.x1 - run.x0));
    }
    const int32_t w = shape.Width();
    for (int32_t y = 0; y < shape.Height(); ++y) {
        uint8_t* row = &mask.pixels[static_cast<size_t>(glyph.top + y) * mask.width + glyph.left];
        const uint8_t* from = &shape.bits[static_cast<size_t>(y) * w];
        for (int32_t x = 0; x < w; ++x) {
            row[x] |= from[x];
        }
    }
}

// A shape's bitmap becomes the pixels that most of its glyphs have: grain moves edge pixels of each copy
// in its own way, and the majority is closer to the printed glyph than any one copy.
void TakeMajority(Glyph& shape) {
    for (size_t i = 0; i < shape.bits.size(); ++i) {
        const uint32_t twice = 2 * shape.votes[i];
        if (twice != shape.members) {
            shape.bits[i] = twice > shape.members ? 1 : 0;
        }
    }
}

} // namespace

void UnifyGlyphs(MaskBitmap& mask) {
    const StrokeRuns runs = RunsOf(mask);
    const RunLabels labels = LabelComponents(runs);
    std::vector<Glyph> glyphs = GroupRuns(runs, labels);
    // Glyphs that start a shape, by box size; every other glyph joins the closest one.
    std::unordered_map<uint64_t, std::vector<size_t>> shapesOfSize;
    std::vector<std::pair<size_t, size_t>> members; // glyph, shape
    for (size_t i = 0; i < glyphs.size(); ++i) {
        Glyph& g = glyphs[i];
        if (!IsCandidate(g) || SharesBox(g, mask)) {
            continue;
        }
        DrawBitmaps(g, runs);
        std::vector<size_t>& shapes = shapesOfSize[SizeKey(g)];
        int64_t best = -1;
        size_t bestShape = 0;
        for (const size_t s : shapes) {
            const int64_t d = Difference(g, glyphs[s]);
            if (d >= 0 && (best < 0 || d < best)) {
                best = d;
                bestShape = s;
            }
        }
        if (best < 0) {
            shapes.push_back(i);
            g.members = 1;
            members.emplace_back(i, i);
            continue;
        }
        Glyph& shape = glyphs[bestShape];
        if (shape.votes.empty()) { // counted only for shapes that repeat
            shape.votes.assign(shape.bits.begin(), shape.bits.end());
        }
        for (size_t p = 0; p < g.bits.size(); ++p) {
            shape.votes[p] += g.bits[p];
        }
        ++shape.members;
        members.emplace_back(i, bestShape);
        g.bits = {};
        g.grown = {};
    }
    for (auto& [size, shapes] : shapesOfSize) {
        for (const size_t s : shapes) {
            if (glyphs[s].members > 2) {
                TakeMajority(glyphs[s]);
            }
        }
    }
    for (const auto& [glyph, shape] : members) {
        if (glyphs[shape].members > 1) {
            Redraw(mask, runs, glyphs[glyph], glyphs[shape]);
        }
    }
}

} // namespace colourclustering
