/*
 * Turns classes of similar glyphs into the bitmaps they are coded with. majoritySymbol builds one
 * symbol from a class by letting the aligned members vote on each pixel. splitExactCopies and
 * adoptLoneGlyphs rework a whole list of symbols, the one by giving frequent identical copies a
 * symbol of their own, the other by attaching single glyphs to a near symbol. In a ClassSymbol,
 * glyphs and members run in parallel: entry i of members places the glyph named by entry i of
 * glyphs, so both must be extended together.
 */
#include "jbig2/ClassSymbol.h"

#include "core/ParallelWork.h"
#include "jbig2/GlyphClasses.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace kimg {
namespace {

// A lone glyph is compared with symbols up to this much larger or smaller on either side.
constexpr int kLoneSizeSlack = 2;
// Copies from which on a shape's own symbol costs less than refining each copy from a near one.
constexpr size_t kOwnSymbolCopies = 3;

// Comparing the packed bytes is enough because padding bits are zero; the sizes are needed too,
// since widths 3 and 4 can share the same bytes.
bool sameBitmap(const BilevelImage& a, const BilevelImage& b) {
    return a.width() == b.width() && a.height() == b.height() && a.bits() == b.bits();
}

// The members of `symbol` grouped by their exact bitmap (indices into symbol.glyphs), groups in the
// order of their first member.
std::vector<std::vector<size_t>> exactGroups(const std::vector<Glyph>& glyphs, const ClassSymbol& symbol) {
    std::unordered_map<size_t, std::vector<size_t>> byHash; // hash -> groups with it
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < symbol.glyphs.size(); ++i) {
        const BilevelImage& bitmap = glyphs[symbol.glyphs[i]].bitmap;
        const std::string_view bytes(reinterpret_cast<const char*>(bitmap.bits().data()),
                                     bitmap.bits().size());
        // The width is mixed in because equal bytes can belong to different widths. Collisions are
        // sorted out by sameBitmap below.
        std::vector<size_t>& candidates =
            byHash[std::hash<std::string_view>()(bytes) ^ size_t(bitmap.width()) << 20];
        auto group = std::find_if(candidates.begin(), candidates.end(), [&](size_t g) {
            return sameBitmap(glyphs[symbol.glyphs[groups[g][0]]].bitmap, bitmap);
        });
        if (group == candidates.end()) {
            candidates.push_back(groups.size());
            groups.push_back({i});
        } else {
            groups[*group].push_back(i);
        }
    }
    return groups;
}

} // namespace

ClassSymbol majoritySymbol(const std::vector<Glyph>& glyphs, const GlyphClass& glyphClass) {
    const Glyph& first = glyphs[glyphClass.members[0]];
    const Alignment& firstAt = glyphClass.alignments[0];
    // The frame that holds every member.
    int left = firstAt.dx, top = firstAt.dy, right = firstAt.dx + first.box.width,
        bottom = firstAt.dy + first.box.height;
    for (size_t i = 1; i < glyphClass.members.size(); ++i) {
        const Alignment& at = glyphClass.alignments[i];
        const ComponentBox& box = glyphs[glyphClass.members[i]].box;
        left = std::min(left, at.dx);
        top = std::min(top, at.dy);
        right = std::max(right, at.dx + box.width);
        bottom = std::max(bottom, at.dy + box.height);
    }
    const int width = right - left, height = bottom - top;
    std::vector<uint16_t> votes(size_t(width) * size_t(height), 0);
    for (size_t i = 0; i < glyphClass.members.size(); ++i) {
        const Glyph& member = glyphs[glyphClass.members[i]];
        // Offsets can be negative: with dx 0 and -1, left becomes -1 and the two members start in
        // columns 1 and 0 of the frame.
        const int x0 = glyphClass.alignments[i].dx - left, y0 = glyphClass.alignments[i].dy - top;
        for (int y = 0; y < member.box.height; ++y) {
            const uint8_t* row = member.bitmap.row(y);
            uint16_t* out = votes.data() + size_t(y0 + y) * size_t(width) + size_t(x0);
            for (size_t b = 0; b < member.bitmap.stride(); ++b)
                for (unsigned byte = row[b]; byte != 0;) {
                    // The byte is widened to 32 bits, hence the 24: 0x20 gives clz 26 and bit 2,
                    // the third pixel from the left.
                    const int bit = __builtin_clz(byte) - 24; // the leftmost black pixel left in the byte
                    ++out[b * 8 + size_t(bit)];
                    byte &= ~(0x80u >> bit);
                }
        }
    }
    const size_t count = glyphClass.members.size();
    int minX = width, minY = height, maxX = -1, maxY = -1;
    std::vector<uint8_t> black(votes.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Doubling avoids halves: of 5 members, 3 votes give 6 > 5, black; of 4, 2 votes give
            // 4 == 4, and the first member decides. Where the frame reaches beyond that member,
            // pixel() returns 0, so the tie is white.
            const size_t twice = size_t(votes[size_t(y) * size_t(width) + size_t(x)]) * 2;
            const bool on = twice > count || (twice == count && first.bitmap.pixel(x + left - firstAt.dx,
                                                                                   y + top - firstAt.dy));
            if (!on)
                continue;
            black[size_t(y) * size_t(width) + size_t(x)] = 1;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    ClassSymbol symbol{
        maxX < 0 ? first.bitmap : BilevelImage(maxX - minX + 1, maxY - minY + 1), glyphClass.members, {}};
    if (maxX < 0) { // nothing has a majority: the first member stands for the class
        // Placing the origin at the first member's corner makes its own offset come out as 0 in
        // the loop below.
        minX = firstAt.dx - left;
        minY = firstAt.dy - top;
    } else {
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x)
                if (black[size_t(y) * size_t(width) + size_t(x)])
                    symbol.bitmap.set(x - minX, y - minY);
    }
    // Member frames against the symbol's top-left corner, then aligned afresh.
    const PackedShape shape(symbol.bitmap);
    for (size_t i = 0; i < count; ++i) {
        const Glyph& member = glyphs[glyphClass.members[i]];
        Alignment at = glyphClass.alignments[i];
        // Moves the offset from the class's frame to the cropped symbol's: with left -1 and minX
        // 2, 1 is subtracted, so dx 3 becomes 2.
        at.dx -= left + minX;
        at.dy -= top + minY;
        // Recounted because the symbol may be a new bitmap that no member equals; alignShapes
        // takes this as its starting point.
        at.differing = differingPixels(shape, member.shape, at.dx, at.dy, 1 << 30);
        symbol.members.push_back(alignShapes(shape, member.shape, at, 1));
    }
    return symbol;
}

void splitExactCopies(const std::vector<Glyph>& glyphs, std::vector<ClassSymbol>& symbols) {
    std::vector<ClassSymbol> split;
    for (ClassSymbol& symbol : symbols) {
        // Only the bitmap is moved out; symbol.glyphs and symbol.members are still read below.
        ClassSymbol rest{std::move(symbol.bitmap), {}, {}};
        for (const std::vector<size_t>& group : exactGroups(glyphs, symbol)) {
            const BilevelImage& bitmap = glyphs[symbol.glyphs[group[0]]].bitmap;
            // A group equal to the symbol's bitmap already matches it exactly, so a symbol of its
            // own would gain nothing.
            if (group.size() < kOwnSymbolCopies || sameBitmap(bitmap, rest.bitmap)) {
                for (size_t i : group) {
                    rest.glyphs.push_back(symbol.glyphs[i]);
                    rest.members.push_back(symbol.members[i]);
                }
                continue;
            }
            ClassSymbol own{bitmap, {}, {}};
            for (size_t i : group) {
                own.glyphs.push_back(symbol.glyphs[i]);
                own.members.push_back(Alignment{});
            }
            split.push_back(std::move(own));
        }
        if (!rest.glyphs.empty())
            split.push_back(std::move(rest));
    }
    symbols = std::move(split);
}

void adoptLoneGlyphs(const std::vector<Glyph>& glyphs, const std::vector<GlyphClass>& classes,
                     std::vector<ClassSymbol>& symbols) {
    std::vector<PackedShape> shapes(symbols.size());
    std::vector<int> inks(symbols.size(), 0);
    // Each task writes only the slots of its own index, so the tasks share no written data.
    forEachInParallel(symbols.size(), [&](size_t s) {
        shapes[s] = PackedShape(symbols[s].bitmap);
        for (uint8_t byte : symbols[s].bitmap.bits())
            inks[s] += __builtin_popcount(byte);
    });
    std::vector<size_t> lone;
    for (const GlyphClass& glyphClass : classes)
        if (glyphClass.members.size() == 1)
            lone.push_back(glyphClass.members[0]);
    // The index symbols.size() stands for no match found.
    std::vector<std::pair<size_t, Alignment>> nearest(lone.size(), {symbols.size(), Alignment{}});
    forEachInParallel(lone.size(), [&](size_t i) {
        const Glyph& glyph = glyphs[lone[i]];
        Alignment best;
        // One above the limit, because matches must be strictly below it: 40 edge pixels give 31,
        // so up to 30 may differ.
        best.differing = glyph.edges * 3 / 4 + 1;
        for (size_t s = 0; s < symbols.size(); ++s) {
            const int width = symbols[s].bitmap.width(), height = symbols[s].bitmap.height();
            // Black counts of 120 and 80 cannot differ in fewer than 40 places, so such a symbol
            // is ruled out without a comparison once best is 40 or less.
            if (std::abs(width - glyph.box.width) > kLoneSizeSlack ||
                std::abs(height - glyph.box.height) > kLoneSizeSlack ||
                std::abs(inks[s] - glyph.pixels) >= best.differing) // pixels differ at every alignment
                continue;
            Alignment start{(width - glyph.box.width) / 2, (height - glyph.box.height) / 2, 0};
            start.differing = differingPixels(shapes[s], glyph.shape, start.dx, start.dy, best.differing - 1);
            if (start.differing >= best.differing)
                continue;
            const Alignment at = alignShapes(shapes[s], glyph.shape, start, 2);
            if (at.differing < best.differing) {
                best = at;
                nearest[i] = {s, at};
            }
        }
    });
    // Done after the parallel search and in index order, so the outcome does not depend on how the
    // tasks were scheduled; glyphs without a match join nothing.
    for (size_t i = 0; i < lone.size(); ++i)
        if (nearest[i].first < symbols.size()) {
            symbols[nearest[i].first].glyphs.push_back(lone[i]);
            symbols[nearest[i].first].members.push_back(nearest[i].second);
        }
}

} // namespace kimg
