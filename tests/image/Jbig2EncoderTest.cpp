/*
 * Checks the JBIG2 encoder through its two entry points, bare bit rows and DIBs. Test pages are
 * generated from fixed seeds as packed rows with black as 1, encoded into a Collector and, for the
 * round trips, decoded by the external jbig2dec tool and compared with the source; those tests are
 * skipped where the tool isn't installed. Further tests compare sizes with Group 4, pin the exact
 * bytes of a tiny bitmap and check the error codes for refused input.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdio>
#include <sstream>

namespace kimgtest {
namespace {

// Rows as the encoder must see them: the bits past the width cleared.
std::vector<Bytes> maskPadding(std::vector<Bytes> rows, int width) {
    // For a width of 37, five bits of the last byte are used and the mask is 0xF8. Multiples of 8
    // must be left out, because the shift would then be 8 and clear a byte full of pixels. The
    // last byte of a row has to be the one holding its last pixel, so rows can't have alignment
    // bytes yet.
    if (width % 8)
        for (auto& row : rows)
            row.back() &= uint8_t(0xFF << (8 - width % 8));
    return rows;
}

// One page to generate. Without textLike the page is random bits, and scanned has no effect.
struct Jbig2Case {
    const char* name;
    int width, height;
    bool textLike;
    bool scanned = false; // the glyphs' edges roughened, so that copies are refined from their symbol
};

// The same case and seed are meant to give the same page. Masking comes last, after the edges are
// roughened, so that the result can be compared byte for byte with decoded rows.
std::vector<Bytes> rowsFor(const Jbig2Case& c, uint32_t seed) {
    if (!c.textLike)
        return maskPadding(randomBits(c.width, c.height, seed), c.width);
    const auto rows = textLikePage(c.width, c.height, seed);
    return maskPadding(c.scanned ? roughenEdges(rows, c.width, seed + 1) : rows, c.width);
}

// Holds no state; it only ties the two round-trip tests to the list of cases below.
class Jbig2RoundTrip : public ::testing::TestWithParam<Jbig2Case> {};

TEST_P(Jbig2RoundTrip, BareRowsDecodeBitExactly) {
    if (!haveTool("jbig2dec"))
        GTEST_SKIP() << "jbig2dec not installed";
    const Jbig2Case c = GetParam();
    const auto rows = rowsFor(c, 7);
    // Bytes per row rounded up to a multiple of 4: a width of 37 needs 5 bytes, which becomes 8.
    const size_t stride = ((size_t(c.width) + 7) / 8 + 3) / 4 * 4;
    const Bytes input = flatten(rows, stride);
    Collector collector;
    ASSERT_EQ(
        SaveBWImageToJBig2(input.data(), c.width, c.height, int(stride), 1, 0, 300, 300, &collector, collect),
        0);
    ASSERT_EQ(collector.outputs.size(), 1u);
    int width = 0, height = 0;
    const auto decoded = decodeWithJbig2dec(collector.outputs[0], width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Compares whole bytes, padding bits included, which is why the source rows were masked.
    EXPECT_TRUE(decoded == rows);
}

TEST_P(Jbig2RoundTrip, DibsDecodeWithBlackAsOneWhateverTheTableOrder) {
    if (!haveTool("jbig2dec"))
        GTEST_SKIP() << "jbig2dec not installed";
    const Jbig2Case c = GetParam();
    const auto black1 = rowsFor(c, 3);
    for (bool whiteFirst : {true, false}) {
        // 11811 pixels per metre is 300 dpi.
        DibSpec spec{c.width, c.height, 1, {}, 11811, 11811, false};
        spec.palette = whiteFirst ? std::vector<Colour>{{255, 255, 255}, {0, 0, 0}}
                                  : std::vector<Colour>{{0, 0, 0}, {255, 255, 255}};
        // With white first, index 1 is black and the rows can be stored as they are. With black
        // first the bits are inverted to show the same picture. That also turns the padding bits
        // into ones, while the expected rows have them clear, so the comparison also shows that
        // padding doesn't leak into the result.
        std::vector<Bytes> stored = black1;
        if (!whiteFirst)
            for (auto& row : stored)
                for (auto& byte : row)
                    byte = uint8_t(~byte);
        const Bytes dib = makeDib(spec, stored);
        Collector collector;
        ASSERT_EQ(SaveDIBToJbig2(dib.data(), dib.size(), 0, &collector, collect), 0);
        int width = 0, height = 0;
        EXPECT_TRUE(decodeWithJbig2dec(collector.outputs.at(0), width, height) == black1) << whiteFirst;
    }
}

// None of the widths is a multiple of 8, so each case has a partly used last byte: 1001 and 9
// leave one pixel in it, 37 and 1237 leave five. The names become part of the test names, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Bitmaps, Jbig2RoundTrip,
                         ::testing::Values(Jbig2Case{"tiny", 1, 1, false}, Jbig2Case{"odd", 37, 23, false},
                                           Jbig2Case{"wide", 1001, 17, false},
                                           Jbig2Case{"tall", 9, 301, false},
                                           Jbig2Case{"text", 1237, 913, true},
                                           Jbig2Case{"scanned", 1237, 913, true, true}),
                         [](const ::testing::TestParamInfo<Jbig2Case>& param) { return param.param.name; });

// Reads one pixel, the leftmost being the highest bit: x = 10 is byte 1 shifted right by 5.
// Positions outside the picture count as 0, so onEdge can look past the border without a check of
// its own.
int pixelOf(const std::vector<Bytes>& rows, int x, int y) {
    if (y < 0 || y >= int(rows.size()) || x < 0 || size_t(x) >= rows[size_t(y)].size() * 8)
        return 0;
    return rows[size_t(y)][size_t(x) / 8] >> (7 - x % 8) & 1;
}

// Whether (x, y) has a pixel of the other value among its eight neighbours.
bool onEdge(const std::vector<Bytes>& rows, int x, int y) {
    // The centre is compared with itself too, which never differs. Since the outside reads as 0, a
    // black pixel on the border counts as an edge.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (pixelOf(rows, x + dx, y + dy) != pixelOf(rows, x, y))
                return true;
    return false;
}

// Encodes one roughened page with and without the perceptual option. The lossy result must be
// smaller, and its differences from the source must be confined to the outlines.
TEST(Jbig2Encoder, PerceptualCodingChangesEdgePixelsOnly) {
    if (!haveTool("jbig2dec"))
        GTEST_SKIP() << "jbig2dec not installed";
    const Jbig2Case page{"scanned", 1237, 913, true, true};
    const auto rows = rowsFor(page, 5);
    const Bytes input = flatten(rows, rows[0].size());
    Collector lossless, perceptual;
    ASSERT_EQ(SaveBWImageToJBig2(input.data(), page.width, page.height, int(rows[0].size()), 1, 0, 300, 300,
                                 &lossless, collect),
              0);
    ASSERT_EQ(SaveBWImageToJBig2(input.data(), page.width, page.height, int(rows[0].size()), 1,
                                 KIMG_JBIG2_PERCEPTUAL, 300, 300, &perceptual, collect),
              0);
    EXPECT_LT(perceptual.outputs.at(0).size(), lossless.outputs.at(0).size());
    int width = 0, height = 0;
    const auto decoded = decodeWithJbig2dec(perceptual.outputs[0], width, height);
    // Stops here if the row count is wrong, before the loop indexes both pictures by the decoded
    // size.
    ASSERT_EQ(decoded.size(), rows.size());
    int changed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixelOf(decoded, x, y) != pixelOf(rows, x, y)) {
                ++changed;
                // The pixel must be on an edge in both pictures. A new speck on plain white is an
                // edge only in the decoded one, and a wiped-out single dot only in the source, so
                // both would fail.
                ASSERT_TRUE(onEdge(rows, x, y) && onEdge(decoded, x, y)) << "(" << x << ", " << y << ")";
            }
    // Without this, output identical to the source would pass the loop above with nothing tested.
    EXPECT_GT(changed, 0) << "the edge noise is smoothed";
}

TEST(Jbig2Encoder, RefusesUnknownOptions) {
    const Bytes rows(32, 0);
    Collector collector;
    // Option value 2 must give the argument error specifically, and nothing may reach the writer.
    EXPECT_EQ(SaveBWImageToJBig2(rows.data(), 8, 8, 4, 1, 2, 0, 0, &collector, collect), KIMG_ERR_ARGUMENT);
    EXPECT_TRUE(collector.outputs.empty());
}

TEST(Jbig2Encoder, CodesTheReferenceBitmapAsExpected) {
    // 8 x 4 rows 18 3C 66 FF with typical prediction: the coded data is known.
    const Bytes rows = {0x18, 0, 0, 0, 0x3C, 0, 0, 0, 0x66, 0, 0, 0, 0xFF, 0, 0, 0};
    Collector collector;
    ASSERT_EQ(SaveBWImageToJBig2(rows.data(), 8, 4, 4, 1, 0, 0, 0, &collector, collect), 0);
    const Bytes& out = collector.outputs.at(0);
    // The page information segment takes 30 bytes, an 11-byte segment header and 19 of data. The
    // region segment has another 11-byte header, 26 bytes of region fields and 7 of coded data, 74
    // in all. The output starts directly with a segment, with no file header before it.
    ASSERT_EQ(out.size(), 30u + 11u + 26u + 7u);
    EXPECT_EQ(Bytes(out.end() - 7, out.end()), (Bytes{0x78, 0x8C, 0x78, 0x61, 0x3F, 0xFF, 0xAC}));
    // Byte 4 of a segment header, after the 4-byte segment number, carries the type; byte 6 is the
    // page it belongs to. The second segment starts at offset 30.
    EXPECT_EQ(out[4], 48);      // page information
    EXPECT_EQ(out[30 + 4], 39); // immediate lossless generic region
    EXPECT_EQ(out[30 + 6], 1);  // page 1
}

// The size is that of the whole TIFF file, tags included. EXPECT is used because ASSERT can't
// return from a function with a result; if nothing was written, at(0) throws and the test fails
// there.
size_t group4Size(const Bytes& dib) {
    Collector collector;
    EXPECT_EQ(SaveDIBtoOnePageTiff(dib.data(), dib.size(), 8, 0, &collector, collect), 0);
    return collector.outputs.at(0).size();
}

TEST(Jbig2Encoder, IsAtLeastAFifthSmallerThanGroup4OnAPrintedPage) {
    const int width = 2480, height = 3508; // A4 at 300 dpi
    const auto rows = textLikePage(width, height, 11);
    const Bytes dib = makeDib({width, height, 1, {{255, 255, 255}, {0, 0, 0}}, 11811, 11811, false}, rows);
    Collector collector;
    ASSERT_EQ(SaveDIBToJbig2(dib.data(), dib.size(), 0, &collector, collect), 0);
    const size_t jbig2 = collector.outputs.at(0).size();
    const size_t g4 = group4Size(dib);
    // Records both sizes in the test report, so they can be followed even while the test passes.
    RecordProperty("jbig2_bytes", int(jbig2));
    RecordProperty("g4_bytes", int(g4));
    // A fifth smaller means at most 0.8 times the size: against 50000 bytes of G4, JBIG2 may take
    // 40000.
    EXPECT_LE(double(jbig2), 0.8 * double(g4)) << "JBIG2 " << jbig2 << " bytes, G4 " << g4 << " bytes";
}

// Each call spoils one argument: a null image, zero width, a stride too short (64 pixels need 8
// bytes, but 4 are given) and a null writer. The grey DIB is well formed but has 8 bits per pixel,
// so it must be reported as unsupported. The shared collector must still be empty at the end.
TEST(Jbig2Encoder, RefusesBadArguments) {
    const Bytes rows(64, 0);
    Collector collector;
    EXPECT_NE(SaveBWImageToJBig2(nullptr, 8, 8, 4, 1, 0, 0, 0, &collector, collect), 0);
    EXPECT_NE(SaveBWImageToJBig2(rows.data(), 0, 8, 4, 1, 0, 0, 0, &collector, collect), 0);
    EXPECT_NE(SaveBWImageToJBig2(rows.data(), 64, 8, 4, 1, 0, 0, 0, &collector, collect),
              0); // rows too short
    EXPECT_NE(SaveBWImageToJBig2(rows.data(), 8, 8, 4, 1, 0, 0, 0, &collector, nullptr), 0);
    const Bytes grey =
        makeDib({4, 4, 8, std::vector<Colour>(256), 0, 0, false}, std::vector<Bytes>(4, Bytes(4)));
    EXPECT_EQ(SaveDIBToJbig2(grey.data(), grey.size(), 0, &collector, collect), KIMG_ERR_UNSUPPORTED);
    EXPECT_TRUE(collector.outputs.empty());
}

TEST(Jbig2Encoder, ReportsAWriterOutOfMemory) {
    const Bytes rows(32, 0);
    // A writer that returns non-zero refuses the data, and the encoder must pass this on as
    // KIMG_ERR_NO_MEMORY. The lambda captures nothing, so it converts to a plain function pointer,
    // and it ignores its context, so null can be passed for that.
    auto refuse = [](void*, const unsigned char*, size_t) { return 1; };
    EXPECT_EQ(SaveBWImageToJBig2(rows.data(), 8, 8, 4, 1, 0, 0, 0, nullptr, refuse), KIMG_ERR_NO_MEMORY);
}

} // namespace
} // namespace kimgtest
