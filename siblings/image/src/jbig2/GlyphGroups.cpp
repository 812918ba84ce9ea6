/*
 * Sorts the page's components into glyph bodies and small pieces, then gives each small piece to
 * at most one nearby body. groupGlyphs makes one group per body, in component order, and asks
 * BodyIndex which bodies lie near a piece, so it need not test them all. attachment then scores
 * each candidate, and the nearest whose group can still hold the piece wins. Bodies, groups and
 * index entries share one numbering, so a position found in the index also selects the group.
 */
#include "jbig2/GlyphGroups.h"

#include <algorithm>
#include <limits>

namespace kimg {
namespace {

constexpr int kCell = 64;         // side of the cells of the index of bodies
constexpr int kSpeckDistance = 2; // a small component this close to a body is part of it

// Bodies by the cells their boxes touch, to find the bodies near a small component.
class BodyIndex {
public:
    BodyIndex(const Components& components, const std::vector<size_t>& bodies) {
        // A box is entered in each cell it touches: x = 60 and width = 10 end at pixel 69, giving
        // columns 0 and 1.
        for (size_t b = 0; b < bodies.size(); ++b) {
            const ComponentBox& box = components.box(bodies[b]);
            for (int cy = box.y / kCell; cy <= (box.y + box.height - 1) / kCell; ++cy)
                for (int cx = box.x / kCell; cx <= (box.x + box.width - 1) / kCell; ++cx)
                    cells_.push_back({key(cx, cy), b});
        }
        // near() finds a cell by binary search, so the entries must be sorted before its first
        // call.
        std::sort(cells_.begin(), cells_.end());
    }

    // Bodies whose boxes may lie within `reach` pixels of `box` (each once).
    void near(const ComponentBox& box, int reach, std::vector<size_t>& found) const {
        found.clear();
        const int x0 = std::max(0, box.x - reach) / kCell, x1 = (box.x + box.width - 1 + reach) / kCell;
        const int y0 = std::max(0, box.y - reach) / kCell, y1 = (box.y + box.height - 1 + reach) / kCell;
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) {
                // Pairing the key with body 0, the lowest possible, lands on the first entry of
                // the cell.
                auto at =
                    std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(key(cx, cy), size_t(0)));
                for (; at != cells_.end() && at->first == key(cx, cy); ++at)
                    found.push_back(at->second);
            }
        // A body spanning several of the visited cells was found once in each, so duplicates go
        // here.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }

private:
    static uint64_t key(int cx, int cy) { return uint64_t(uint32_t(cy)) << 32 | uint32_t(cx); }
    std::vector<std::pair<uint64_t, size_t>> cells_;
};

// White pixels between two spans, 0 when they touch or overlap: a span of 5 from 10 and one
// starting at 18 leave 18 - 15 = 3.
int gap(int start, int length, int otherStart, int otherLength) {
    return std::max({0, otherStart - (start + length), start - (otherStart + otherLength)});
}

// How far a small component is from a body it belongs to (as its dot, or as a speck beside it); max()
// when it belongs to none.
int attachment(const ComponentBox& small, const ComponentBox& body) {
    const int dx = gap(small.x, small.width, body.x, body.width);
    const int dy = gap(small.y, small.height, body.y, body.height);
    const int centre = small.x + small.width / 2;
    const bool above = small.y + small.height <= body.y;
    // The allowed height grows with the body: 30 pixels tall lets a dot float up to 10 above it,
    // while low bodies still allow 2.
    if (above && centre >= body.x && centre < body.x + body.width && dy <= std::max(2, body.height / 3))
        return dy;
    if (std::max(dx, dy) <= kSpeckDistance)
        return std::max(dx, dy);
    return std::numeric_limits<int>::max();
}

ComponentBox unite(const ComponentBox& a, const ComponentBox& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

} // namespace

std::vector<GlyphGroup> groupGlyphs(const Components& components, int maxSide, int minArea) {
    std::vector<size_t> bodies, small;
    for (size_t i = 0; i < components.size(); ++i) {
        const ComponentBox& box = components.box(i);
        // Oversized components are neither body nor speck, so they appear in no group.
        if (box.width > maxSide || box.height > maxSide)
            continue;
        (box.width * box.height >= minArea ? bodies : small).push_back(i);
    }
    std::vector<GlyphGroup> groups;
    groups.reserve(bodies.size());
    for (size_t body : bodies)
        groups.push_back({{body}, components.box(body)});
    const BodyIndex index(components, bodies);
    std::vector<size_t> found;
    for (size_t s : small) {
        const ComponentBox& box = components.box(s);
        index.near(box, std::max(kSpeckDistance, maxSide / 8), found);
        size_t best = bodies.size();
        int bestDistance = std::numeric_limits<int>::max();
        for (size_t b : found) {
            // Distance is measured to the body alone, not to its grown group, so specks cannot
            // chain outwards through one another.
            const int distance = attachment(box, components.box(bodies[b]));
            // Strictly less: a tie stays with the earlier body, and the max() of an unattached
            // body never passes.
            if (distance < bestDistance) {
                // The size test uses the group as grown so far, so pieces accepted earlier can
                // leave no room for this one.
                const ComponentBox joined = unite(groups[b].box, box);
                if (joined.width <= maxSide && joined.height <= maxSide) {
                    best = b;
                    bestDistance = distance;
                }
            }
        }
        if (best == bodies.size())
            continue;
        groups[best].components.push_back(s);
        groups[best].box = unite(groups[best].box, box);
    }
    return groups;
}

} // namespace kimg
