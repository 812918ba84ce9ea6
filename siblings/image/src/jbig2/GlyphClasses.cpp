#include "jbig2/GlyphClasses.h"

#include "core/ParallelWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace kimg {
namespace {

// Boxes of one glyph on a scan differ by a pixel or two on each side.
constexpr int kSizeSlack = 2;

uint32_t sizeKey(int width, int height) {
    return uint32_t(width) << 16 | uint32_t(height);
}

// Differing pixels up to which refinement from the other glyph costs less than coding a glyph anew.
int matchLimit(const Glyph& a, const Glyph& b) {
    return std::min(a.edges, b.edges) / 2 + 2;
}

} // namespace

namespace {

BilevelImage bitmapOf(const Components& components, const GlyphGroup& group) {
    BilevelImage bitmap(group.box.width, group.box.height);
    for (size_t c : group.components)
        for (const Components::Run* run = components.runsBegin(c); run != components.runsEnd(c); ++run)
            bitmap.setRun(run->y - group.box.y, run->start - group.box.x, run->end - group.box.x);
    return bitmap;
}

} // namespace

Glyph::Glyph(const Components& components, const GlyphGroup& group)
    : box(group.box), bitmap(bitmapOf(components, group)), shape(bitmap), pixels(0),
      edges(shape.edgePixels()) {
    double sumX = 0, sumY = 0;
    for (size_t c : group.components)
        for (const Components::Run* run = components.runsBegin(c); run != components.runsEnd(c); ++run) {
            const double length = run->end - run->start;
            sumX += length * ((run->start + run->end - 1) / 2.0 - box.x);
            sumY += length * (run->y - box.y);
            pixels += run->end - run->start;
        }
    centreX = float(sumX / pixels);
    centreY = float(sumY / pixels);
}

Alignment centroidAlignment(const Glyph& a, const Glyph& b) {
    return {int(std::lround(a.centreX - b.centreX)), int(std::lround(a.centreY - b.centreY)), 0};
}

namespace {

// Classes and their representatives' sizes; a glyph joins the class whose representative it matches
// best, or starts a class of its own.
class Classes {
public:
    explicit Classes(const std::vector<Glyph>& glyphs) : glyphs_(glyphs) {
        // Sizes nearest first: a close match found early tightens the limit for the rest.
        for (int dh = -kSizeSlack; dh <= kSizeSlack; ++dh)
            for (int dw = -kSizeSlack; dw <= kSizeSlack; ++dw)
                sizeSteps_.push_back({dw, dh});
        std::stable_sort(sizeSteps_.begin(), sizeSteps_.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first) + std::abs(a.second) < std::abs(b.first) + std::abs(b.second);
        });
    }

    std::vector<GlyphClass>& all() { return classes_; }

    // The class whose representative matches `glyph` best, with the glyph's place in its frame; the
    // number of classes when none matches.
    std::pair<size_t, Alignment> best(const Glyph& glyph) const {
        size_t best = classes_.size();
        Alignment bestAlignment;
        for (const auto& [dw, dh] : sizeSteps_) {
            const auto found = bySize_.find(sizeKey(glyph.box.width + dw, glyph.box.height + dh));
            if (found == bySize_.end())
                continue;
            for (size_t c : found->second) {
                const Glyph& representative = glyphs_[classes_[c].members[0]];
                int limit = matchLimit(representative, glyph);
                if (best < classes_.size())
                    limit = std::min(limit, bestAlignment.differing - 1);
                // The difference of the pixel counts is a lower bound of the differing pixels.
                if (std::abs(representative.pixels - glyph.pixels) > limit)
                    continue;
                Alignment start = centroidAlignment(representative, glyph);
                start.differing =
                    differingPixels(representative.shape, glyph.shape, start.dx, start.dy, limit);
                if (start.differing <= limit) {
                    best = c;
                    bestAlignment = start;
                }
            }
        }
        if (best < classes_.size())
            bestAlignment =
                alignShapes(glyphs_[classes_[best].members[0]].shape, glyph.shape, bestAlignment, 1);
        return {best, bestAlignment};
    }

    void add(GlyphClass glyphClass) {
        const ComponentBox& box = glyphs_[glyphClass.members[0]].box;
        bySize_[sizeKey(box.width, box.height)].push_back(classes_.size());
        classes_.push_back(std::move(glyphClass));
    }

    // Adds a class, or joins it to the class its representative matches (its members then placed by
    // way of its representative).
    void merge(GlyphClass glyphClass) {
        const auto [into, at] = best(glyphs_[glyphClass.members[0]]);
        if (into == classes_.size()) {
            add(std::move(glyphClass));
            return;
        }
        GlyphClass& target = classes_[into];
        for (size_t i = 0; i < glyphClass.members.size(); ++i) {
            const Alignment& own = glyphClass.alignments[i];
            target.members.push_back(glyphClass.members[i]);
            target.alignments.push_back({at.dx + own.dx, at.dy + own.dy, at.differing + own.differing});
        }
    }

private:
    const std::vector<Glyph>& glyphs_;
    std::vector<std::pair<int, int>> sizeSteps_;
    std::vector<GlyphClass> classes_;
    std::unordered_map<uint32_t, std::vector<size_t>> bySize_;
};

// Glyphs are classified in bands of the page, at once, and the bands' classes merged in page order:
// a fixed number of bands, so that the classes do not depend on the number of threads.
constexpr size_t kBands = 4;

} // namespace

std::vector<GlyphClass> classifyGlyphs(const std::vector<Glyph>& glyphs) {
    int bottom = 0;
    for (const Glyph& glyph : glyphs)
        bottom = std::max(bottom, glyph.box.y + 1);
    std::vector<std::vector<GlyphClass>> bands(kBands);
    forEachInParallel(kBands, [&](size_t band) {
        Classes classes(glyphs);
        for (size_t g = 0; g < glyphs.size(); ++g) {
            if (size_t(glyphs[g].box.y) * kBands / size_t(bottom) != band)
                continue;
            const auto [into, at] = classes.best(glyphs[g]);
            if (into < classes.all().size()) {
                classes.all()[into].members.push_back(g);
                classes.all()[into].alignments.push_back(at);
            } else {
                classes.add({{g}, {Alignment{}}});
            }
        }
        bands[band] = std::move(classes.all());
    });
    Classes merged(glyphs);
    for (auto& band : bands)
        for (GlyphClass& glyphClass : band)
            merged.merge(std::move(glyphClass));
    return std::move(merged.all());
}

} // namespace kimg
