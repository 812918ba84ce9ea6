#include "jbig2/SymbolPage.h"

#include "core/ParallelWork.h"
#include "jbig2/ClassSymbol.h"
#include "jbig2/ComponentFinder.h"
#include "jbig2/EdgeNoise.h"
#include "jbig2/GlyphClasses.h"
#include "jbig2/GlyphGroups.h"

#include <algorithm>
#include <numeric>

namespace kimg {
namespace {

// Glyphs of print are small; large shapes (rules, pictures) rarely repeat and stay in the residual.
constexpr int kMaxSymbolSide = 256;
// Placing and refining a glyph costs a few dozen bits more than its refinement alone: bodies smaller
// than this (dots, commas, hyphens, specks) are cheaper in the residual unless they join a larger glyph.
// Drawn from a symbol, without refinement, a small body costs little more than its placement.
constexpr int kMinSymbolArea = 88, kMinPerceptualSymbolArea = 48;
// A page of print has a few runs of black per glyph row and a few thousand glyphs; pages far beyond
// that (noise, halftones, dithered pictures) repeat little and are coded as one generic region.
constexpr size_t kPixelsPerRun = 16;
constexpr size_t kPixelsPerComponent = 256;

bool insidePage(const BilevelImage& page, int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && x + width <= page.width() && y + height <= page.height();
}

// Places the members of one symbol. A member is the symbol itself when it has exactly its pixels (or,
// in perceptual coding, differs from it by edge noise only); otherwise it is refined from the symbol to
// its own pixels (with its edge noise taken away, in perceptual coding), in a bitmap that covers both
// the member and the symbol where it lies, so that the size and offset the decoder is told are mostly
// zero.
class MemberPlacer {
public:
    MemberPlacer(SymbolPage& split, const BilevelImage& page, uint32_t id, const BilevelImage& symbol)
        : split_(split), page_(page), id_(id), symbol_(symbol) {}

    void place(const Glyph& member, const Alignment& at, const DenoisedGlyph* denoised) {
        const int symbolX = member.box.x - at.dx, symbolY = member.box.y - at.dy;
        const bool asSymbol = at.differing == 0 || (denoised && denoised->isSymbol);
        if (asSymbol && insidePage(page_, symbolX, symbolY, symbol_.width(), symbol_.height())) {
            split_.placements.push_back({id_, symbolX, symbolY});
            return;
        }
        if (denoised && !denoised->isSymbol &&
            refine(denoised->bitmap, symbolX + denoised->left, symbolY + denoised->top, -denoised->left,
                   -denoised->top))
            return;
        const int left = std::min(0, at.dx), top = std::min(0, at.dy);
        BilevelImage frame(std::max(symbol_.width(), at.dx + member.box.width) - left,
                           std::max(symbol_.height(), at.dy + member.box.height) - top);
        frame.paste(member.bitmap, at.dx - left, at.dy - top);
        if (!refine(std::move(frame), symbolX + left, symbolY + top, -left, -top)) // by the page's edge
            refine(member.bitmap, member.box.x, member.box.y, -at.dx, -at.dy);
    }

private:
    bool refine(BilevelImage bitmap, int x, int y, int referenceX, int referenceY) {
        if (!insidePage(page_, x, y, bitmap.width(), bitmap.height()))
            return false;
        split_.placements.push_back({id_, x, y, int(split_.refinements.size()), referenceX, referenceY});
        split_.refinements.push_back(std::move(bitmap));
        return true;
    }

    SymbolPage& split_;
    const BilevelImage& page_;
    uint32_t id_;
    const BilevelImage& symbol_;
};

// In perceptual coding, what each member of each symbol is drawn as.
std::vector<std::vector<DenoisedGlyph>> denoiseMembers(const std::vector<Glyph>& glyphs,
                                                       const std::vector<ClassSymbol>& symbols) {
    std::vector<std::vector<DenoisedGlyph>> denoised(symbols.size());
    forEachInParallel(symbols.size(), [&](size_t s) {
        const ClassSymbol& symbol = symbols[s];
        const ShapeTopology topology = topologyOf(symbol.bitmap);
        for (size_t i = 0; i < symbol.glyphs.size(); ++i)
            denoised[s].push_back(
                denoiseGlyph(symbol.bitmap, topology, glyphs[symbol.glyphs[i]], symbol.members[i]));
    });
    return denoised;
}

} // namespace

SymbolPage splitIntoSymbols(const BilevelImage& page, const SymbolOptions& options) {
    SymbolPage split{{}, {}, {}, page};
    const size_t pixels = size_t(page.width()) * size_t(page.height());
    Components components;
    // Small bitmaps are cheap to analyse whatever they hold.
    const size_t maxRuns = pixels / kPixelsPerRun + 4096, maxComponents = pixels / kPixelsPerComponent + 256;
    if (!findComponents(page, maxRuns, components) || components.size() > maxComponents)
        return split;
    const std::vector<GlyphGroup> groups = groupGlyphs(
        components, kMaxSymbolSide, options.perceptual ? kMinPerceptualSymbolArea : kMinSymbolArea);
    std::vector<Glyph> glyphs(groups.size());
    forEachInParallel(groups.size(), [&](size_t i) { glyphs[i] = Glyph(components, groups[i]); });
    const std::vector<GlyphClass> classes = classifyGlyphs(glyphs);

    std::vector<const GlyphClass*> shared;
    for (const GlyphClass& glyphClass : classes)
        if (glyphClass.members.size() > 1)
            shared.push_back(&glyphClass);
    std::vector<ClassSymbol> symbols(shared.size());
    forEachInParallel(shared.size(), [&](size_t i) { symbols[i] = majoritySymbol(glyphs, *shared[i]); });
    splitExactCopies(glyphs, symbols);
    adoptLoneGlyphs(glyphs, classes, symbols);
    const std::vector<std::vector<DenoisedGlyph>> denoised =
        options.perceptual ? denoiseMembers(glyphs, symbols) : std::vector<std::vector<DenoisedGlyph>>();

    std::vector<size_t> order(symbols.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const BilevelImage &x = symbols[a].bitmap, &y = symbols[b].bitmap;
        return x.height() != y.height() ? x.height() < y.height() : x.width() < y.width();
    });
    for (size_t id = 0; id < order.size(); ++id) {
        ClassSymbol& symbol = symbols[order[id]];
        MemberPlacer placer(split, page, uint32_t(id), symbol.bitmap);
        for (size_t i = 0; i < symbol.glyphs.size(); ++i) {
            const Glyph& member = glyphs[symbol.glyphs[i]];
            placer.place(member, symbol.members[i], options.perceptual ? &denoised[order[id]][i] : nullptr);
            split.residual.clear(member.bitmap, member.box.x, member.box.y);
        }
        split.symbols.push_back(std::move(symbol.bitmap));
    }
    return split;
}

} // namespace kimg
