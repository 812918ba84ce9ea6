#include "jbig2/EdgeNoise.h"

#include "jbig2/GlyphClasses.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kimg {
namespace {

constexpr int kMostInCluster = 3;
// A member passes for its symbol when at most this share of its edge pixels differs (1 / this).
constexpr int kEdgeShareDrawnAsSymbol = 5;

// The symbol and the member as byte maps over their common frame, and what each pixel is.
class DifferenceMap {
public:
    DifferenceMap(const BilevelImage& symbol, const BilevelImage& member, const Alignment& at)
        : left_(std::min(0, at.dx)), top_(std::min(0, at.dy)),
          width_(std::max(symbol.width(), at.dx + member.width()) - left_),
          height_(std::max(symbol.height(), at.dy + member.height()) - top_), symbol_(area(), 0),
          member_(area(), 0), noise_(area(), 0) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                symbol_[index(x, y)] = uint8_t(symbol.pixel(x + left_, y + top_));
                member_[index(x, y)] = uint8_t(member.pixel(x + left_ - at.dx, y + top_ - at.dy));
            }
    }

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t area() const { return size_t(width_) * size_t(height_); }
    size_t index(int x, int y) const { return size_t(y) * size_t(width_) + size_t(x); }
    bool differs(size_t i) const { return symbol_[i] != member_[i]; }
    bool inMember(size_t i) const { return member_[i] != 0; }
    std::vector<uint8_t>& noise() { return noise_; }
    const std::vector<uint8_t>& noise() const { return noise_; }

    // On an edge of the shape that has the pixel, within a pixel of the other shape's ink.
    bool onEdgeBesideOther(int x, int y) const {
        const std::vector<uint8_t>& own = member_[index(x, y)] ? member_ : symbol_;
        const std::vector<uint8_t>& other = member_[index(x, y)] ? symbol_ : member_;
        bool nearOther = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                nearOther = nearOther || at(other, x + dx, y + dy);
        const bool edge =
            !at(own, x - 1, y) || !at(own, x + 1, y) || !at(own, x, y - 1) || !at(own, x, y + 1);
        return nearOther && edge;
    }

    // The symbol's or the member's pixels at half size in each direction: a pixel is ink where any of
    // its four is.
    BilevelImage halved(bool member) const {
        const std::vector<uint8_t>& map = member ? member_ : symbol_;
        BilevelImage bitmap((width_ + 1) / 2, (height_ + 1) / 2);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (map[index(x, y)])
                    bitmap.set(x / 2, y / 2);
        return bitmap;
    }

    // The member's pixels with the noise taken from the symbol.
    BilevelImage result() const {
        BilevelImage bitmap(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const size_t i = index(x, y);
                if (noise_[i] ? symbol_[i] : member_[i])
                    bitmap.set(x, y);
            }
        return bitmap;
    }

private:
    uint8_t at(const std::vector<uint8_t>& map, int x, int y) const {
        return x < 0 || y < 0 || x >= width_ || y >= height_ ? 0 : map[index(x, y)];
    }

    int left_, top_, width_, height_;
    std::vector<uint8_t> symbol_, member_, noise_;
};

// Marks the differing pixels in clusters (8-connected) of at most three, every one on an edge beside
// the other shape's ink.
void markIsolatedEdgeNoise(DifferenceMap& map) {
    std::vector<uint8_t> seen(map.area(), 0);
    std::vector<size_t> cluster, pending;
    for (size_t start = 0; start < map.area(); ++start) {
        if (!map.differs(start) || seen[start])
            continue;
        cluster.clear();
        pending.assign(1, start);
        seen[start] = 1;
        bool edgeNoise = true;
        while (!pending.empty()) {
            const size_t i = pending.back();
            pending.pop_back();
            cluster.push_back(i);
            const int x = int(i % size_t(map.width())), y = int(i / size_t(map.width()));
            edgeNoise = edgeNoise && map.onEdgeBesideOther(x, y);
            for (int ny = std::max(0, y - 1); ny <= std::min(map.height() - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(map.width() - 1, x + 1); ++nx) {
                    const size_t next = map.index(nx, ny);
                    if (map.differs(next) && !seen[next]) {
                        seen[next] = 1;
                        pending.push_back(next);
                    }
                }
        }
        if (edgeNoise && cluster.size() <= size_t(kMostInCluster))
            for (size_t i : cluster)
                map.noise()[i] = 1;
    }
}

// Dots and accents keep their pixels: noise around their boxes (grown by a pixel) is not taken.
void keepSmallPieces(DifferenceMap& map, const ShapeTopology& topology, int offsetX, int offsetY) {
    for (const ShapeTopology::Box& box : topology.smallPieces)
        for (int y = box.y - 1; y <= box.y + box.height; ++y)
            for (int x = box.x - 1; x <= box.x + box.width; ++x) {
                const int fx = x + offsetX, fy = y + offsetY;
                if (fx >= 0 && fy >= 0 && fx < map.width() && fy < map.height())
                    map.noise()[map.index(fx, fy)] = 0;
            }
}

// The member keeps its box: no ink is taken from outside it, and none taken away from its outermost rows
// and columns.
void keepBox(DifferenceMap& map, int boxLeft, int boxTop, int boxWidth, int boxHeight) {
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            const bool outside =
                x < boxLeft || y < boxTop || x >= boxLeft + boxWidth || y >= boxTop + boxHeight;
            const bool outermost =
                x == boxLeft || y == boxTop || x == boxLeft + boxWidth - 1 || y == boxTop + boxHeight - 1;
            const size_t i = map.index(x, y);
            if (outside || (outermost && map.inMember(i)))
                map.noise()[i] = 0;
        }
}

// A run of the member's ink whose two ends would move the same way (a pixel taken from one end and
// one added past the other) would shift by a pixel, where the symbol lies half a pixel aside: both ends
// keep their pixels. Rows, then columns.
void keepShifts(DifferenceMap& map) {
    for (int pass = 0; pass < 2; ++pass) {
        const int lines = pass == 0 ? map.height() : map.width(),
                  length = pass == 0 ? map.width() : map.height();
        auto at = [&](int line, int k) { return pass == 0 ? map.index(k, line) : map.index(line, k); };
        for (int line = 0; line < lines; ++line)
            for (int k = 0; k < length;) {
                if (!map.inMember(at(line, k))) {
                    ++k;
                    continue;
                }
                int end = k;
                while (end < length && map.inMember(at(line, end)))
                    ++end;
                auto noise = [&](int position) {
                    return position >= 0 && position < length && map.noise()[at(line, position)];
                };
                auto keep = [&](int position) { map.noise()[at(line, position)] = 0; };
                if (noise(k) && noise(end)) { // starts later, ends later
                    keep(k);
                    keep(end);
                } else if (noise(k - 1) && noise(end - 1)) { // starts earlier, ends earlier
                    keep(k - 1);
                    keep(end - 1);
                }
                k = end;
            }
    }
}

// No block of `side` may change in more than `most` pixels: the noise of a crowded block is kept.
void thinOutBlocks(DifferenceMap& map, int side, int most) {
    for (int by = 0; by < map.height(); by += side)
        for (int bx = 0; bx < map.width(); bx += side) {
            int count = 0;
            for (int y = by; y < std::min(map.height(), by + side); ++y)
                for (int x = bx; x < std::min(map.width(), bx + side); ++x)
                    count += map.noise()[map.index(x, y)];
            if (count <= most)
                continue;
            for (int y = by; y < std::min(map.height(), by + side); ++y)
                for (int x = bx; x < std::min(map.width(), bx + side); ++x)
                    map.noise()[map.index(x, y)] = 0;
        }
}

// About as much ink taken away as added: the excess over two is kept (the last ones, in reading order).
void balanceWeight(DifferenceMap& map) {
    int removed = 0, added = 0; // ink the member loses, and gains
    for (size_t i = 0; i < map.area(); ++i)
        if (map.noise()[i])
            (map.inMember(i) ? removed : added) += 1;
    const bool lighter = removed > added;
    int allowed = std::min(removed, added) + 2;
    for (size_t i = 0; i < map.area(); ++i)
        if (map.noise()[i] && map.inMember(i) == lighter && allowed-- <= 0)
            map.noise()[i] = 0;
}

// Whether some 2 x 2 block differs in more than two pixels, or a differing pixel lies within a pixel of
// a small piece (a dot or an accent) of either shape.
bool crowdedOrNearSmallPiece(const DifferenceMap& map, const ShapeTopology& symbolTopology,
                             const ShapeTopology& memberTopology, const Alignment& at) {
    for (int y = 0; y + 1 < map.height(); ++y)
        for (int x = 0; x + 1 < map.width(); ++x)
            if (map.differs(map.index(x, y)) + map.differs(map.index(x + 1, y)) +
                    map.differs(map.index(x, y + 1)) + map.differs(map.index(x + 1, y + 1)) >
                2)
                return true;
    auto near = [&](const ShapeTopology& topology, int offsetX, int offsetY) {
        for (const ShapeTopology::Box& box : topology.smallPieces)
            for (int y = box.y - 1; y <= box.y + box.height; ++y)
                for (int x = box.x - 1; x <= box.x + box.width; ++x) {
                    const int fx = x + offsetX, fy = y + offsetY;
                    if (fx >= 0 && fy >= 0 && fx < map.width() && fy < map.height() &&
                        map.differs(map.index(fx, fy)))
                        return true;
                }
        return false;
    };
    return near(memberTopology, at.dx - map.left(), at.dy - map.top()) ||
           near(symbolTopology, -map.left(), -map.top());
}

// Whether the member passes for the symbol as it is: the boxes have the same height (an l and an I may
// differ in height only) and widths within a pixel, and lie within a pixel of each other, at most a
// fifth of the member's edge differs, every differing pixel is isolated edge noise
// (markIsolatedEdgeNoise), as much ink is added as taken away within three pixels, no 2 x 2
// block differs in more than two pixels, dots and accents are alike, and the shapes have the same
// pieces and holes at full and at half size.
bool passesForSymbol(const DifferenceMap& map, const BilevelImage& symbol,
                     const ShapeTopology& symbolTopology, const Glyph& member,
                     const ShapeTopology& memberTopology, const Alignment& at) {
    if (std::abs(member.box.width - symbol.width()) > 1 || member.box.height != symbol.height() ||
        std::abs(at.dx) > 1 || std::abs(at.dy) > 1 || !symbolTopology.sameAs(memberTopology))
        return false;
    int removed = 0, added = 0; // ink the member loses, and gains
    for (size_t i = 0; i < map.area(); ++i)
        if (map.differs(i)) {
            if (!map.noise()[i])
                return false;
            (map.inMember(i) ? removed : added) += 1;
        }
    return removed + added <= member.edges / kEdgeShareDrawnAsSymbol && std::abs(removed - added) <= 3 &&
           !crowdedOrNearSmallPiece(map, symbolTopology, memberTopology, at) &&
           topologyOf(map.halved(false)).sameAs(topologyOf(map.halved(true)));
}

} // namespace

DenoisedGlyph denoiseGlyph(const BilevelImage& symbol, const ShapeTopology& symbolTopology,
                           const Glyph& member, const Alignment& at) {
    DifferenceMap map(symbol, member.bitmap, at);
    const ShapeTopology memberTopology = topologyOf(member.bitmap);
    markIsolatedEdgeNoise(map);
    DenoisedGlyph result;
    result.left = map.left();
    result.top = map.top();
    if (passesForSymbol(map, symbol, symbolTopology, member, memberTopology, at)) {
        result.isSymbol = true;
        return result;
    }
    keepSmallPieces(map, memberTopology, at.dx - map.left(), at.dy - map.top());
    keepSmallPieces(map, symbolTopology, -map.left(), -map.top());
    keepBox(map, at.dx - map.left(), at.dy - map.top(), member.box.width, member.box.height);
    keepShifts(map);
    thinOutBlocks(map, 2, 2);
    thinOutBlocks(map, 4, 4);
    balanceWeight(map);
    int changed = 0, differing = 0;
    for (size_t i = 0; i < map.area(); ++i) {
        changed += map.noise()[i];
        differing += map.differs(i);
    }
    if (changed > member.edges / 3) {
        std::fill(map.noise().begin(), map.noise().end(), 0);
        changed = 0;
    }
    result.bitmap = map.result();
    if (changed > 0 && !topologyOf(result.bitmap).sameAs(memberTopology)) {
        std::fill(map.noise().begin(), map.noise().end(), 0);
        result.bitmap = map.result();
        changed = 0;
    }
    result.isSymbol = changed == differing && symbolTopology.sameAs(memberTopology);
    return result;
}

} // namespace kimg
