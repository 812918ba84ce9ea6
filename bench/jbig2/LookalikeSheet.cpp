/*
 * Draws a labelled sheet of easily confused characters and later measures which of them the ink in
 * each cell resembles. makeLookalikeSheet records for each copy its label, size and sub-pixel pen
 * position, and LookalikeReader uses that record to redraw each candidate exactly as the copy was
 * placed. The distances of a scanned and a decoded page, with the separations of the clean shapes,
 * then go to showsAnotherCharacter. All these vectors are indexed by label, the position in
 * lookalikes(), so its order ties the parts together.
 */
#include "LookalikeSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

namespace jbig2bench {
namespace {

constexpr int kColumns = 10;

// Cells are this many ems wide and high, with the baseline this far below the top.
constexpr double kCellWidth = 2.2, kCellHeight = 1.7, kBaseline = 1.2, kPenLeft = 0.3;

// Owns the FreeType library and one face. Copying is deleted because two destructors would release
// the same handles.
class Face {
public:
    // Reports no error itself: a failure leaves face_ null, and callers must test usable() before
    // draw().
    explicit Face(const std::string& path) {
        if (FT_Init_FreeType(&library_) != 0)
            return;
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0)
            face_ = nullptr;
    }
    // The face goes first, since releasing the library also destroys the faces opened from it.
    ~Face() {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool usable() const { return face_ != nullptr; }

    // Darkens the plane with `text` drawn from the pen position (fractions of a pixel included).
    void draw(const std::string& text, int pixelsPerEm, double penX, double penY, GreyPlane& plane, int width,
              int height) const {
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelsPerEm));
        for (char c : text) {
            // Splits the pen into a whole pixel and a remainder that FreeType applies in 1/64
            // pixel. Its y axis points up and the plane's down, hence the minus: a pen at (10.25,
            // 20.5) gives base (10, 20) and shift (16, -32).
            const double baseX = std::floor(penX), baseY = std::floor(penY);
            FT_Vector shift{FT_Pos(std::lround((penX - baseX) * 64)),
                            FT_Pos(-std::lround((penY - baseY) * 64))};
            // Has to precede FT_Load_Char, which applies the transform while it loads and renders
            // the glyph.
            FT_Set_Transform(face_, nullptr, &shift);
            // A character that fails to load is skipped without moving the pen.
            if (FT_Load_Char(face_, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = face_->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned r = 0; r < bitmap.rows; ++r)
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const int x = int(baseX) + glyph->bitmap_left + int(col);
                    const int y = int(baseY) - glyph->bitmap_top + int(r);
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    float& value = plane[size_t(y) * size_t(width) + size_t(x)];
                    // Coverage 0 leaves the sample alone and 255 makes it black. Taking the
                    // minimum keeps ink already drawn where glyph boxes overlap, as they may in
                    // "rn".
                    value = std::min(value, 255.f - bitmap.buffer[long(r) * bitmap.pitch + long(col)]);
                }
            penX += double(glyph->advance.x) / 64;
        }
        // The face keeps its transform between calls, so it is reset here.
        FT_Set_Transform(face_, nullptr, nullptr);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Pixels of the cell that differ from `clean` (a cell-sized bitmap) moved by (dx, dy).
int differing(const Bits& page, const SheetCell& cell, const Bits& clean, int dx, int dy) {
    // Moving `clean` by dx means reading it at x - dx; reads that fall outside it give 0, so the
    // uncovered edge counts as white.
    int count = 0;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            count += page.pixel(cell.x + x, cell.y + y) != clean.pixel(x - dx, y - dy);
    return count;
}

// Only bits of black pixels are set, so padding bits stay 0. Pixel x = 10 lands in byte 1 under
// the mask 0x80 >> 2 = 0x20.
Bits cut(const GreyPlane& grey, int width, int height) {
    Bits bits{width, height, std::vector<uint8_t>(((size_t(width) + 7) / 8) * size_t(height), 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[size_t(y) * size_t(width) + size_t(x)] < 128)
                bits.rows[size_t(y) * bits.stride() + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return bits;
}

// The clean rendering of `text` drawn as the cell's copy was, cut at half grey, in the cell's frame.
Bits cleanRendering(const Face& face, const std::string& text, const SheetCell& cell) {
    // The sheet adds whole-pixel cell offsets to the same pen, so the fraction, and with it the
    // glyph's edge pixels, matches here.
    GreyPlane grey(size_t(cell.width) * size_t(cell.height), 255.f);
    face.draw(text, cell.pixelsPerEm, cell.penX, cell.penY, grey, cell.width, cell.height);
    return cut(grey, cell.width, cell.height);
}

} // namespace

// "rn" is one entry of two glyphs, which is why entries are strings. Labels in existing cells
// depend on this order.
const std::vector<std::string>& lookalikes() {
    static const std::vector<std::string> kLookalikes = {"0", "O", "D", "1",  "l", "I", "7", "5",
                                                         "6", "8", "3", "rn", "m", "c", "e"};
    return kLookalikes;
}

// Coordinates outside the bitmap read as white, which differing() relies on when it shifts a
// shape.
int Bits::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return rows[size_t(y) * stride() + size_t(x) / 8] >> (7 - x % 8) & 1;
}

LookalikeSheet makeLookalikeSheet(const std::string& fontPath, const std::vector<int>& pixelsPerEm,
                                  int copies, uint32_t seed) {
    LookalikeSheet sheet;
    const Face face(fontPath);
    if (!face.usable())
        return sheet;
    // One generator feeds both the shuffle and the pen positions, so adding or reordering draws
    // changes the whole sheet for a given seed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> fraction(0, 1);
    const size_t count = lookalikes().size() * size_t(copies);
    for (int size : pixelsPerEm) {
        // Labels are dealt in turn before shuffling, so each look-alike gets exactly `copies`
        // cells at this size.
        std::vector<size_t> labels(count);
        for (size_t i = 0; i < count; ++i)
            labels[i] = i % lookalikes().size();
        std::shuffle(labels.begin(), labels.end(), random);
        const int cellWidth = int(std::ceil(kCellWidth * size)),
                  cellHeight = int(std::ceil(kCellHeight * size));
        for (size_t i = 0; i < count; ++i) {
            const double penX = kPenLeft * size + fraction(random),
                         penY = kBaseline * size + fraction(random);
            // Each size forms a block below the previous ones, starting at the current sheet
            // height. Cell i = 23 goes to column 3, row 2 of its block.
            sheet.cells.push_back({int(i % kColumns) * cellWidth,
                                   sheet.height + int(i / kColumns) * cellHeight, cellWidth, cellHeight,
                                   labels[i], size, penX, penY});
        }
        sheet.width = std::max(sheet.width, kColumns * cellWidth);
        // Rounds up to whole lines: 15 cells take (15 + 9) / 10 = 2. This must follow the loop,
        // which uses the old height as the block's top.
        sheet.height += int((count + kColumns - 1) / kColumns) * cellHeight;
    }
    // The plane can be allocated only now, because a later, larger size may widen the sheet and so
    // change the row length. Drawing therefore needs a second pass over the cells.
    sheet.grey.assign(size_t(sheet.width) * size_t(sheet.height), 255.f);
    for (const SheetCell& cell : sheet.cells)
        face.draw(lookalikes()[cell.label], cell.pixelsPerEm, cell.x + cell.penX, cell.y + cell.penY,
                  sheet.grey, sheet.width, sheet.height);
    return sheet;
}

std::vector<int> LookalikeReader::distances(const Bits& page, const SheetCell& cell) const {
    const Face face(fontPath_);
    // The scan stops at the first black pixel. A blank cell and an unusable face both yield an
    // empty vector.
    bool empty = true;
    for (int y = cell.y; y < cell.y + cell.height && empty; ++y)
        for (int x = cell.x; x < cell.x + cell.width && empty; ++x)
            empty = !page.pixel(x, y);
    if (empty || !face.usable())
        return {};
    std::vector<int> result;
    for (const std::string& text : lookalikes()) {
        const Bits clean = cleanRendering(face, text, cell);
        // The best of nine offsets is kept, so a shape displaced by one pixel is not charged for
        // the displacement.
        int fewest = INT_MAX;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                fewest = std::min(fewest, differing(page, cell, clean, dx, dy));
        result.push_back(fewest);
    }
    return result;
}

std::vector<int> LookalikeReader::separations(const SheetCell& cell) const {
    const Face face(fontPath_);
    if (!face.usable())
        return {};
    const Bits own = cleanRendering(face, lookalikes()[cell.label], cell);
    // The clean rendering as a page of one cell at the cell's place.
    Bits page{cell.x + cell.width, cell.y + cell.height, {}};
    page.rows.assign(page.stride() * size_t(page.height), 0);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (own.pixel(x, y))
                page.rows[size_t(cell.y + y) * page.stride() + size_t(cell.x + x) / 8] |=
                    uint8_t(0x80 >> ((cell.x + x) % 8));
    // The entry for the cell's own label comes out as 0, because the unshifted rendering matches
    // exactly.
    return distances(page, cell);
}

bool showsAnotherCharacter(const std::vector<int>& scanned, const std::vector<int>& decoded,
                           const std::vector<int>& separations, size_t label) {
    // Ink that was scanned but vanished in decoding counts as a wrong character; ink that appears
    // only in decoding does not.
    if (decoded.empty())
        return !scanned.empty();
    if (scanned.empty())
        return false;
    // With own distances 12 scanned and 20 decoded, another label at 15 scanned and 18 decoded is
    // reported if its separation is 13 or more; at 12 the noise could account for the confusion.
    for (size_t other = 0; other < decoded.size(); ++other)
        if (other != label && decoded[other] + 2 <= decoded[label] && scanned[label] <= scanned[other] &&
            separations[other] > scanned[label])
            return true;
    return false;
}

} // namespace jbig2bench
