#pragma once

#include <string>
#include <vector>

namespace kestrelocr {

// A rectangle in the pixels of a page bitmap, y downwards: left and top are the first pixels inside it,
// right and bottom the first ones past it.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A baseline from (x1, y1) to (x2, y2), in the pixels of the page, y downwards.
struct Baseline {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    // The baseline's height at x (y1 when it is vertical).
    double At(double x) const { return x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1); }
};

struct Word {
    std::string text; // UTF-8
    PixelBox box;
    double confidence = 0; // 0 to 100
};

struct Line {
    PixelBox box;
    Baseline baseline;
    // The height of the line's letters from the ascenders to the descenders, in pixels (0: unknown).
    double size = 0;
    std::vector<Word> words;
};

struct Block {
    PixelBox box;
    std::vector<Line> lines;
};

// The text found on one page bitmap, in reading order.
struct PageText {
    int width = 0, height = 0; // pixels of the bitmap the boxes are in
    std::vector<Block> blocks;

    bool Empty() const;
    // The words in reading order, a space between words and a newline after each line.
    std::string PlainText() const;
};

} // namespace kestrelocr
