/*
 * Draws synthetic scans and records for each pixel what was put there. The colours in rgb_ and the
 * marks in truth_ are both row by row from the top, and the drawing methods write the two
 * together, so later shapes replace earlier ones in both. Blur and AddNoise change the colours
 * alone, which keeps the truth sharp; they belong after the drawing, since shapes added later
 * would stay crisp and free of grain. ToDib finally packs the colours into a bitmap with header,
 * palette and padded rows.
 */
#include "ScanCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace clusteringtest {
namespace {

// Writes the lowest byte first, as bitmap headers need on any host: 700 becomes BC 02 00 00. The
// four bytes from `at` must already exist.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The weights add up to 256 and 128 rounds to nearest, so white gives exactly 255 and the result
// always fits a byte.
uint8_t Grey(Rgb c) {
    return static_cast<uint8_t>((77 * c.r + 150 * c.g + 29 * c.b + 128) >> 8);
}

} // namespace

ScanCanvas::ScanCanvas(int width, int height, Rgb paper, int dpi)
    : width_(width), height_(height), dpi_(dpi), rgb_(static_cast<size_t>(width) * height * 3),
      truth_(static_cast<size_t>(width) * height, 0) {
    FillRect({0, 0, width, height}, paper);
}

// There is no range check here, so x and y must lie on the canvas.
Rgb ScanCanvas::At(int x, int y) const {
    const uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    return {p[0], p[1], p[2]};
}

// The box is clipped to the canvas. The truth is reset to 0 as well, so ink painted over no longer
// counts as ink.
void ScanCanvas::FillRect(const Box& box, Rgb colour) {
    for (int y = std::max(0, box.y); y < std::min(height_, box.y + box.height); ++y) {
        for (int x = std::max(0, box.x); x < std::min(width_, box.x + box.width); ++x) {
            uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            truth_[static_cast<size_t>(y) * width_ + x] = 0;
        }
    }
}

// Pixels off the canvas are dropped here, which lets the box, ring and text methods run past an
// edge without checks of their own.
void ScanCanvas::Ink(int x, int y, Rgb colour, uint8_t inkId) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    truth_[static_cast<size_t>(y) * width_ + x] = inkId;
}

void ScanCanvas::InkBox(int x, int y, int w, int h, Rgb colour, uint8_t inkId) {
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            Ink(x + i, y + j, colour, inkId);
        }
    }
}

// Inks the pixels whose centres lie inside the outer ellipse but outside one that is smaller by
// stroke on each side. The stroke must stay below half of w and of h, or the inner radii reach
// zero or turn negative. With w = 20 and stroke = 4 the radii across are 10 and 6, so in the
// middle row a pixel 9.5 from the centre is inked and one at 5.5 is left open.
void ScanCanvas::InkRing(int x, int y, int w, int h, int stroke, Rgb colour, uint8_t inkId) {
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    const double ax = w / 2.0, ay = h / 2.0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const double dx = x + i + 0.5 - cx, dy = y + j + 0.5 - cy;
            const double outer = (dx * dx) / (ax * ax) + (dy * dy) / (ay * ay);
            const double inner =
                (dx * dx) / ((ax - stroke) * (ax - stroke)) + (dy * dy) / ((ay - stroke) * (ay - stroke));
            if (outer <= 1.0 && inner > 1.0) {
                Ink(x + i, y + j, colour, inkId);
            }
        }
    }
}

// y is the top of the x-height, and tall strokes rise above it by half of xHeight. With y = 290
// and xHeight = 20 the ascender is 30, so the line covers rows 280 to 309. Five glyph shapes
// repeat, and the fifth is followed by a wider gap that ends the word.
Box ScanCanvas::DrawTextLine(int x, int y, int glyphs, int xHeight, int stroke, Rgb ink, uint8_t inkId) {
    const int ascender = xHeight * 3 / 2;
    const int glyphWidth = xHeight * 4 / 5;
    int pen = x;
    for (int i = 0; i < glyphs; ++i) {
        switch (i % 5) {
        case 0: // l
            InkBox(pen, y + xHeight - ascender, stroke, ascender, ink, inkId);
            pen += stroke + xHeight / 3;
            break;
        case 1: // o
            InkRing(pen, y, glyphWidth, xHeight, stroke, ink, inkId);
            pen += glyphWidth + xHeight / 3;
            break;
        case 2: // n
            InkBox(pen, y, stroke, xHeight, ink, inkId);
            InkBox(pen + glyphWidth - stroke, y, stroke, xHeight, ink, inkId);
            InkBox(pen, y, glyphWidth, stroke, ink, inkId);
            pen += glyphWidth + xHeight / 3;
            break;
        case 3: // e
            InkRing(pen, y, glyphWidth, xHeight, stroke, ink, inkId);
            InkBox(pen, y + xHeight / 2 - stroke / 2, glyphWidth, stroke, ink, inkId);
            pen += glyphWidth + xHeight / 3;
            break;
        default: // t, then a word space
            InkBox(pen + glyphWidth / 2 - stroke / 2, y + xHeight - ascender, stroke, ascender, ink, inkId);
            InkBox(pen, y, glyphWidth, stroke, ink, inkId);
            pen += glyphWidth + xHeight;
            break;
        }
    }
    // The width runs to the final pen position, so it includes the gap after the last glyph.
    return {x, y + xHeight - ascender, pen - x, ascender};
}

void ScanCanvas::DrawRule(const Box& box, Rgb ink, uint8_t inkId) {
    InkBox(box.x, box.y, box.width, box.height, ink, inkId);
}

// Continuous tone with texture at several scales, like a photograph: no single colour dominates.
void ScanCanvas::DrawPhoto(const Box& box) {
    // The box must lie within the canvas: pixels are written directly, without the clipping that
    // Ink and FillRect do.
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            // Coordinates are relative to the box, so the texture does not depend on where the
            // photo is placed.
            const double u = x - box.x, v = y - box.y;
            const double wave = std::sin(u / 9.0) * std::cos(v / 13.0) + 0.6 * std::sin((u + 2 * v) / 5.0);
            const double r = 120 + 70 * wave + 40 * std::sin(v / 31.0);
            const double g = 110 + 60 * std::cos(u / 17.0 + wave);
            const double b = 90 + 50 * wave * std::cos(v / 7.0);
            uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
            p[2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
            truth_[static_cast<size_t>(y) * width_ + x] = static_cast<uint8_t>(Truth::Photo);
        }
    }
}

// Gentle colour ramps carry a fine leaf texture and small dark spots. As in DrawPhoto, nothing is
// clipped, so the box must fit on the canvas.
void ScanCanvas::DrawSmoothPhoto(const Box& box) {
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const double u = x - box.x, v = y - box.y;
            double leaves = 16 * std::sin(u / 5.0) * std::sin(v / 6.0) + 9 * std::sin((u - v) / 3.5);
            // dark gaps between the leaves, a few pixels across, every few dozen pixels
            const double du = std::fmod(u + 7 * std::floor(v / 37), 41.0) - 20, dv = std::fmod(v, 37.0) - 18;
            // Makes a disc of radius about 5.5 in each tile of 41 x 37 pixels. The tiles shift by
            // 7 columns from one band of 37 rows to the next, so the spots do not line up in
            // columns.
            if (du * du + dv * dv < 30) {
                leaves -= 75;
            }
            const double r = 90 + 0.12 * u + leaves;
            const double g = 135 + 0.1 * v + leaves;
            const double b = 80 + 0.05 * (u + v) + 0.5 * leaves;
            uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
            p[2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
            truth_[static_cast<size_t>(y) * width_ + x] = static_cast<uint8_t>(Truth::Photo);
        }
    }
}

// The fixed seed makes a run repeatable with the same standard library. Each channel gets its own
// random value, so the grain is coloured, and clamping stops bright paper from wrapping round to
// dark.
void ScanCanvas::AddNoise(double sigma, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (uint8_t& channel : rgb_) {
        channel = static_cast<uint8_t>(std::clamp(std::lround(channel + noise(random)), 0L, 255L));
    }
}

// A 3 x 3 binomial blur, the softness of a scanner's optics.
void ScanCanvas::Blur() {
    // Sums read from this copy; reading rgb_ itself would mix in neighbours that are already
    // blurred.
    std::vector<uint8_t> source = rgb_;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Beyond the border the nearest edge pixel is repeated, so the weights
                        // still add up to 16 and the edges do not darken.
                        const int sx = std::clamp(x + dx, 0, width_ - 1),
                                  sy = std::clamp(y + dy, 0, height_ - 1);
                        sum += source[(static_cast<size_t>(sy) * width_ + sx) * 3 + k] * (2 - std::abs(dx)) *
                               (2 - std::abs(dy));
                    }
                }
                // Adding 8 rounds to nearest. A lone black pixel on white loses its centre weight
                // of 4, which leaves 255 * 12 = 3060 and gives (3060 + 8) / 16 = 191.
                rgb_[(static_cast<size_t>(y) * width_ + x) * 3 + k] = static_cast<uint8_t>((sum + 8) / 16);
            }
        }
    }
}

// Lays out a 40-byte header, a grey palette for depths up to 8 bits, then the pixel rows. The
// buffer starts as zeros, so header fields not set here, such as the compression type, stay 0.
std::vector<uint8_t> ScanCanvas::ToDib(int bitCount, bool topDown) const {
    const uint32_t paletteEntries = bitCount <= 8 ? (1u << bitCount) : 0;
    // Rows are padded to whole 32-bit units: 17 pixels at 24 bits need 51 bytes and take 52.
    const size_t stride = (static_cast<size_t>(bitCount) * width_ + 31) / 32 * 4;
    const size_t rowsStart = 40 + paletteEntries * 4;
    std::vector<uint8_t> dib(rowsStart + stride * height_, 0);
    PutU32(dib, 0, 40);
    PutU32(dib, 4, static_cast<uint32_t>(width_));
    // A negative height marks a bitmap whose first stored row is the top one. It has to agree with
    // the row order used in the loop below.
    PutU32(dib, 8, static_cast<uint32_t>(topDown ? -height_ : height_));
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bitCount);
    PutU32(dib, 20, static_cast<uint32_t>(stride * height_));
    // Converts dots per inch to pixels per metre, rounded: 300 dpi gives 11811.
    const auto pelsPerMeter = static_cast<uint32_t>(dpi_ * 39.37 + 0.5);
    PutU32(dib, 24, pelsPerMeter);
    PutU32(dib, 28, pelsPerMeter);
    for (uint32_t i = 0; i < paletteEntries; ++i) {
        const auto level =
            static_cast<uint8_t>(paletteEntries == 2 ? i * 255 : i * 255 / (paletteEntries - 1));
        // Sets blue, green and red to one level and leaves the fourth byte 0. The levels spread
        // evenly over 0 to 255, in steps of 17 for 16 entries.
        std::memset(&dib[40 + i * 4], level, 3);
    }
    for (int y = 0; y < height_; ++y) {
        // In a bottom-up bitmap the top scan row, y = 0, goes into the last stored row.
        uint8_t* row = &dib[rowsStart + stride * static_cast<size_t>(topDown ? y : height_ - 1 - y)];
        for (int x = 0; x < width_; ++x) {
            const Rgb c = At(x, y);
            const int grey = Grey(c);
            switch (bitCount) {
            case 32:
                // The fourth byte of each pixel is left at 0.
                row[x * 4] = c.b, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.r;
                break;
            case 24:
                row[x * 3] = c.b, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.r;
                break;
            case 8:
                row[x] = static_cast<uint8_t>(grey);
                break;
            case 4:
                // Rounds the grey to one of 16 levels and puts the left pixel of each pair in the
                // high half of the byte. Grey 200 gives (3000 + 127) / 255 = 12, whose palette
                // level is 204. The |= relies on the zeroed buffer.
                row[x / 2] |= static_cast<uint8_t>((grey * 15 + 127) / 255 << (x % 2 == 0 ? 4 : 0));
                break;
            default:
                // One bit per pixel with the leftmost in the highest bit: x = 0 sets bit 7 and x =
                // 7 sets bit 0. Grey from 128 up becomes palette entry 1, which is white.
                row[x / 8] |= static_cast<uint8_t>((grey >= 128 ? 1 : 0) << (7 - x % 8));
                break;
            }
        }
    }
    return dib;
}

} // namespace clusteringtest
