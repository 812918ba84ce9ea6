#pragma once

#include <vector>

namespace kimg {

class BilevelImage;

// What a glyph's shape is made of beyond its pixels: its 8-connected pieces of ink, the holes in them
// (white areas they enclose), and the boxes of its small pieces (dots and accents), whose every pixel a
// reader sees.
struct ShapeTopology {
    struct Box {
        int x, y, width, height;
    };
    int pieces = 0, holes = 0;
    std::vector<Box> smallPieces;

    bool sameAs(const ShapeTopology& other) const { return pieces == other.pieces && holes == other.holes; }
};

ShapeTopology topologyOf(const BilevelImage& bitmap);

} // namespace kimg
