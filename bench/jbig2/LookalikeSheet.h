// Sheets of the characters that a lossy glyph coder must never swap, for testing that the perceptual
// JBIG2 mode draws every glyph as its own character: 0 O D, 1 l I 7, 5 6 8 3, rn m and c e, each many
// times in one face at several sizes, each copy at its own sub-pixel position.
#pragma once

#include "ScanNoise.h"

#include <string>
#include <vector>

namespace jbig2bench {

const std::vector<std::string>& lookalikes();

struct SheetCell {
    int x, y, width, height; // the box the copy is drawn in, with room around it
    size_t label;            // index into lookalikes()
    int pixelsPerEm;
    double penX, penY; // where the copy's pen started, in the cell
};

// Packed rows ((width + 7) / 8 bytes, most significant bit first, 1 = black).
struct Bits {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
    size_t stride() const { return (size_t(width) + 7) / 8; }
    int pixel(int x, int y) const;
};

struct LookalikeSheet {
    int width = 0, height = 0;
    GreyPlane grey; // 255 paper
    std::vector<SheetCell> cells;
};

// `copies` of every look-alike at each size, shuffled into lines by seed; empty when the face cannot
// be loaded.
LookalikeSheet makeLookalikeSheet(const std::string& fontPath, const std::vector<int>& pixelsPerEm,
                                  int copies, uint32_t seed);

// How far the ink of a cell of `page` is from each look-alike: the pixels in which it differs from the
// clean rendering of that look-alike in the same face, size and pen position as the copy drawn there
// (cut at half grey), either moved by up to a pixel. Empty for an empty cell.
class LookalikeReader {
public:
    explicit LookalikeReader(const std::string& fontPath) : fontPath_(fontPath) {}
    std::vector<int> distances(const Bits& page, const SheetCell& cell) const;
    // The same for the clean rendering of the cell's own look-alike: how far apart the characters are.
    std::vector<int> separations(const SheetCell& cell) const;

private:
    std::string fontPath_;
};

// Whether the decoded ink of a cell shows another character than the one scanned there: it is closer
// to the clean shape of another look-alike than to its own by two pixels or more, the scanned ink was
// not (it was at least as close to its own), and the two characters are told apart at this size and
// noise at all: their clean shapes differ in more pixels than the scan differs from its own.
bool showsAnotherCharacter(const std::vector<int>& scanned, const std::vector<int>& decoded,
                           const std::vector<int>& separations, size_t label);

} // namespace jbig2bench
