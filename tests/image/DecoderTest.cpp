/*
 * Encodes known pictures in each image format, or reads sample files, runs them through the
 * loaders and checks the bitmaps that come back for size, depth, palette, pixels and resolution.
 * In a typical test a fixture builds the file, loadOne or loadAll decodes it, and the source rows
 * serve as the expected values: exactly for lossless formats, within a tolerance for lossy ones.
 * Colour sources are rows of blue, green, red samples, so formats that store red first need them
 * swapped. The later tests compare the loaders with each other, from a file and from memory, whole
 * and cut short, and check how a refusing callback ends a load.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <cstdlib>

namespace kimgtest {
namespace {

// At 24 bits a row holds 61 * 3 = 183 bytes, which a DIB pads to 184; at 1 bit the last of its 8
// bytes has 3 unused bits.
constexpr int kW = 61, kH = 37; // odd sizes: row padding matters

// Gives the worst difference of a single channel, so one bad pixel is not averaged away and 0
// means equal. The loops take their bounds from the bitmap: one larger than the rows would read
// past them, and an empty one gives 0, so callers check the size separately where it matters.
int maxDifference(const DecodedDib& dib, const std::vector<Bytes>& bgrRows) {
    int worst = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) {
            const Colour c = dib.pixel(x, y);
            const uint8_t* e = &bgrRows[size_t(y)][size_t(x) * 3];
            worst =
                std::max({worst, std::abs(c.blue - e[0]), std::abs(c.green - e[1]), std::abs(c.red - e[2])});
        }
    return worst;
}

// A wrong number of pictures is recorded as a failure but does not stop the test. With no picture
// the caller gets an empty DecodedDib and its own checks go on with that.
DecodedDib loadOne(const Bytes& file) {
    const auto dibs = loadAll(file);
    EXPECT_EQ(dibs.size(), 1u);
    return dibs.empty() ? DecodedDib{} : dibs[0];
}

// True when entry i is the grey of level i for all 256 entries. Only then can a test read an index
// directly as a grey value.
bool isGreyTable(const DecodedDib& dib) {
    if (dib.palette.size() != 256)
        return false;
    for (int i = 0; i < 256; ++i)
        if (dib.palette[size_t(i)].red != i || dib.palette[size_t(i)].green != i ||
            dib.palette[size_t(i)].blue != i)
            return false;
    return true;
}

Bytes dataFile(const std::string& name) {
    return readFile(std::string(KIMG_TEST_DATA_DIR) + "/" + name);
}

// The largest difference of any sample of two decoded pictures of the same size.
int largestDifference(const DecodedDib& a, const DecodedDib& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // pixel() gives a colour whatever the depth, so a grey picture with a palette can be
            // measured against a 24-bit one.
            const Colour p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
        }
    return worst;
}

TEST(JpegDecoder, ColourJpegsBecome24BitDibsWithTheirDensity) {
    const auto picture = gradientBgr(kW, kH);
    for (JpegKind kind : {JpegKind::baseline, JpegKind::progressive}) {
        const DecodedDib dib = loadOne(withJfifDensity(makeJpeg(picture, kW, kH, kind), 1, 300, 150));
        EXPECT_EQ(dib.width, kW);
        EXPECT_EQ(dib.height, kH);
        EXPECT_EQ(dib.bitCount, 24);
        // 300 dots per inch are 300 / 0.0254 = 11811.02 per metre and 150 are 5905.51, so the
        // second value also shows rounding to nearest. The two differ so that exchanged axes would
        // be noticed.
        EXPECT_EQ(dib.xPerMetre, 11811u);
        EXPECT_EQ(dib.yPerMetre, 5906u);
        EXPECT_LE(maxDifference(dib, picture), 60);
    }
}

TEST(JpegDecoder, GreyJpegBecomesAnEightBitGreyDib) {
    const auto picture = gradientBgr(kW, kH);
    const DecodedDib dib = loadOne(makeJpeg(picture, kW, kH, JpegKind::grey));
    EXPECT_EQ(dib.bitCount, 8);
    EXPECT_TRUE(isGreyTable(dib));
    // Rows are blue, green, red, so + 1 picks the green sample, here of the bottom right pixel, as
    // the expected grey.
    EXPECT_NEAR(dib.index(kW - 1, kH - 1), picture[kH - 1][size_t(kW - 1) * 3 + 1], 12);
    EXPECT_EQ(dib.xPerMetre, 0u) << "no density in the file";
}

TEST(JpegDecoder, AdobeCmykIsConvertedToRgb) {
    // Stored (inverted) values c' m' y' k'=255 give R = c', G = m', B = y'.
    const auto picture = gradientBgr(32, 32);
    // With k' = 255 the black part leaves the colour alone: c' = 200 gives 200 * 255 / 255 = 200.
    // The picture's own samples can therefore be the expected result.
    const DecodedDib dib = loadOne(makeJpeg(picture, 32, 32, JpegKind::cmyk, 100));
    EXPECT_EQ(dib.bitCount, 24);
    EXPECT_LE(maxDifference(dib, picture), 30);
}

TEST(JpegDecoder, SamplingTurboJpegRefusesIsDecodedByLibjpeg) {
    // 4:1:0: TurboJPEG's simple interface knows no such subsampling.
    const Bytes jpeg = dataFile("video-001.q50.410.jpeg");
    // TurboJPEG is asked directly first. If it accepted the header, the decode below would say
    // nothing about the other decoder.
    void* handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    EXPECT_NE(
        tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace),
        0);
    tjDestroy(handle);
    const DecodedDib dib = loadOne(jpeg);
    EXPECT_EQ(dib.width, 150);
    EXPECT_EQ(dib.height, 103);
    EXPECT_EQ(dib.bitCount, 24);
    // The first decoder's refusal must not remain as a message once the picture has been decoded.
    EXPECT_STREQ(kimgLastMessage(), "");
}

TEST(JpegDecoder, ExifResolutionIsUsedWithoutJfifDensity) {
    const DecodedDib dib = loadOne(withExif(makeJpeg(gradientBgr(kW, kH), kW, kH, JpegKind::baseline), 6));
    EXPECT_EQ(dib.xPerMetre, 7874u); // 200 dpi
}

TEST(JpegDecoder, EveryExifOrientationDecodesUpright) {
    // One camera picture stored in the eight orientations: each decodes to the upright picture, with
    // the resolution turned along.
    const DecodedDib upright = loadOne(dataFile("orientation_1.jpg"));
    ASSERT_EQ(upright.width, 50);
    ASSERT_EQ(upright.height, 70);
    // Orientation 1 is the reference itself, so the loop starts at 2.
    for (int orientation = 2; orientation <= 8; ++orientation) {
        const DecodedDib dib = loadOne(dataFile("orientation_" + std::to_string(orientation) + ".jpg"));
        // The size has to be settled before the comparison, because largestDifference takes its
        // bounds from the first picture and reads the second at the same places.
        ASSERT_EQ(dib.width, 50) << orientation;
        ASSERT_EQ(dib.height, 70) << orientation;
        EXPECT_LE(largestDifference(dib, upright), 16) << orientation;
        // 72 dots per inch: 72 / 0.0254 = 2834.6, rounded to 2835.
        EXPECT_EQ(dib.xPerMetre, 2835u) << orientation;
    }
    // A turned picture that is not square: the unturned decode differs far more than re-coding does.
    const DecodedDib turned = loadOne(dataFile("orientation_6.jpg"));
    // This picture is stored lying on its side, 70 wide and 50 high, so a width of 70 would mean
    // that it was not turned.
    EXPECT_NE(turned.width, 70);
}

// The pixels of a JPEG as they are stored, not turned by its EXIF orientation: blue, green, red rows.
std::vector<Bytes> storedPixels(const Bytes& jpeg, int& width, int& height) {
    int subsampling = 0;
    // width and height are filled in by this call and used only after it. The pixels lie without
    // row padding, so row y runs from y * width * 3 up to (y + 1) * width * 3.
    const Bytes bgr = decodeJpegBgr(jpeg, width, height, subsampling);
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y)
        rows.emplace_back(bgr.begin() + long(y) * width * 3, bgr.begin() + long(y + 1) * width * 3);
    return rows;
}

// Samples of rows: one (green) of each pixel, or packed to the depth given (a pixel is 1 where green is
// at least half).
std::vector<Bytes> greenRows(const std::vector<Bytes>& bgrRows, int width, int bits) {
    std::vector<Bytes> rows;
    for (const Bytes& bgr : bgrRows) {
        // The size is rounded up to whole bytes: 50 pixels of 1 bit take 7 bytes. The bytes start
        // at zero because samples are added with OR.
        Bytes row((size_t(width) * size_t(bits) + 7) / 8, 0);
        for (int x = 0; x < width; ++x) {
            const uint8_t green = bgr[size_t(x) * 3 + 1];
            // Keeps the highest bits of the sample: green 200 becomes 12 at 4 bits and 1 at 1 bit,
            // and green 100 becomes 6 and 0.
            const int value = bits == 8 ? green : green >> (8 - bits);
            // The first pixel goes into the highest bits. At 4 bits, x = 3 starts at bit 12, which
            // is byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
            row[size_t(x * bits / 8)] |= uint8_t(value << (8 - bits - x * bits % 8));
        }
        rows.push_back(row);
    }
    return rows;
}

// The camera picture of the eight orientation files, stored as each file stores it, in the other
// formats with their own ways to say the orientation: a PNG's eXIf chunk, a WebP's EXIF chunk, a TIFF's
// Orientation tag (for every layout the TIFF decoder reads in its own way). Each decodes upright.
TEST(Decoders, EveryFormatDecodesUprightByItsOrientation) {
    const DecodedDib upright = loadOne(dataFile("orientation_1.jpg"));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        int width = 0, height = 0;
        const auto stored =
            storedPixels(dataFile("orientation_" + std::to_string(orientation) + ".jpg"), width, height);
        const Bytes exif = exifBlock(orientation);
        std::vector<uint16_t> greys; // a grey colour map, 16 entries of 16 bits
        // A TIFF colour map holds all reds, then all greens, then all blues. i % 16 repeats the
        // same ramp in each third, and 17 * 257 spreads it over 16 bits: 15 * 17 * 257 = 65535.
        for (int i = 0; i < 3 * 16; ++i)
            greys.push_back(uint16_t((i % 16) * 17 * 257));
        TiffPage rgb{width, height, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, {}, {}, 0, 0, 2, 0, 0, 0};
        // The stored rows are blue, green, red and an RGB TIFF has red first, so the outer two
        // samples of each pixel change places.
        for (const Bytes& row : stored) {
            rgb.rows.push_back(row);
            for (int x = 0; x < width; ++x)
                std::swap(rgb.rows.back()[size_t(x) * 3], rgb.rows.back()[size_t(x) * 3 + 2]);
        }
        rgb.orientation = uint16_t(orientation);
        // The copies are made after the orientation is set, so all four carry it. They also start
        // with the RGB layout, so samples, photometric and rows must be replaced in each of them.
        TiffPage grey = rgb, palette = rgb, bilevel = rgb;
        grey.samplesPerPixel = palette.samplesPerPixel = bilevel.samplesPerPixel = 1;
        grey.photometric = PHOTOMETRIC_MINISBLACK;
        grey.rows = greenRows(stored, width, 8);
        palette.photometric = PHOTOMETRIC_PALETTE;
        palette.bitsPerSample = 4;
        palette.colourMap = greys;
        palette.rows = greenRows(stored, width, 4);
        bilevel.photometric = PHOTOMETRIC_MINISBLACK;
        bilevel.bitsPerSample = 1;
        // Group 4 fax coding exists only for pages of 1 bit.
        bilevel.compression = COMPRESSION_CCITTFAX4;
        bilevel.rows = greenRows(stored, width, 1);
        const std::string what = "orientation " + std::to_string(orientation);
        const Bytes png = makePng(width, height, 8, 2, bgrToRgbRows(stored), {{"eXIf", exif}});
        const Bytes webp = withWebpExif(makeWebp(stored, width, height, true), exif, width, height);
        // These three files are stored without loss, so the tolerance below only has to cover what
        // the separately coded JPEGs differ by.
        for (const Bytes& file : {png, webp, makeTiff({rgb})}) {
            const DecodedDib dib = loadOne(file);
            ASSERT_EQ(dib.width, 50) << what;
            ASSERT_EQ(dib.height, 70) << what;
            EXPECT_LE(largestDifference(dib, upright), 16) << what;
        }
        // The depths below 8 bits turn as the grey picture they were made of does.
        const DecodedDib greyDib = loadOne(makeTiff({grey}));
        // The grey page holds nothing but the green samples, so this comparison with a colour
        // picture needs red and blue to lie close to green.
        EXPECT_LE(largestDifference(greyDib, upright), 16) << what;
        for (const TiffPage& page : {palette, bilevel}) {
            const DecodedDib dib = loadOne(makeTiff({page}));
            ASSERT_EQ(dib.width, 50) << what;
            ASSERT_EQ(dib.height, 70) << what;
            const int bits = page.bitsPerSample;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 50; ++x) {
                    // The expected value is the grey page's sample cut to the page's depth and
                    // spread over 0 to 255 again. Green 200 gives 200 >> 4 = 12 and 12 * 17 = 204
                    // at 4 bits, and 1 * 255 at 1 bit. It can be exact because all the pages come
                    // from the same stored rows.
                    const int level = greyDib.pixel(x, y).green >> (8 - bits);
                    ASSERT_EQ(dib.pixel(x, y).green, bits == 1 ? level * 255 : level * 17)
                        << what << ", " << bits << " bits at " << x << ", " << y;
                }
        }
    }
}

TEST(JpegDecoder, TurningSwapsTheResolutions) {
    // The JFIF density says 300 across and 150 down for the picture as stored, so after a quarter
    // turn 150 belongs to the width.
    Bytes jpeg =
        withJfifDensity(withExif(makeJpeg(gradientBgr(kW, kH), kW, kH, JpegKind::baseline), 8), 1, 300, 150);
    const DecodedDib dib = loadOne(jpeg);
    EXPECT_EQ(dib.width, kH);
    EXPECT_EQ(dib.height, kW);
    EXPECT_EQ(dib.xPerMetre, 5906u);
    EXPECT_EQ(dib.yPerMetre, 11811u);
    // Orientation 8 turns the picture a quarter anticlockwise: its first column becomes the last row.
    const auto picture = gradientBgr(kW, kH);
    // x runs along the last row of the turned picture, which is kH wide, and is at the same time
    // the row number in the source. [1] is the green sample of that row's first pixel.
    for (int x = 0; x < kH; ++x) {
        const Colour c = dib.pixel(x, kW - 1);
        EXPECT_NEAR(c.green, picture[size_t(x)][1], 40) << x;
    }
}

// Rows of random samples from 0 to maximum, highest bit first and 16-bit samples high byte first.
// maximum has to fit into the given bits, or a sample would spill into its neighbour. For several
// samples per pixel the caller passes the width times their number.
std::vector<Bytes> packedRows(int width, int height, int bits, uint32_t seed, int maximum) {
    Random random(seed);
    std::vector<Bytes> rows(size_t(height), Bytes((size_t(width) * size_t(bits) + 7) / 8, 0));
    for (auto& row : rows)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = random.next() % uint32_t(maximum + 1);
            const int bit = x * bits;
            if (bits == 16) {
                row[size_t(x) * 2] = uint8_t(v >> 8);
                row[size_t(x) * 2 + 1] = uint8_t(v);
            } else if (bits == 8) {
                row[size_t(x)] = uint8_t(v);
            } else {
                // At 4 bits, x = 1 starts at bit 4 and is shifted by 8 - 4 - 4 = 0, into the low
                // half of byte 0. OR keeps the pixel already placed in the high half.
                row[size_t(bit / 8)] |= uint8_t(v << (8 - bits - bit % 8));
            }
        }
    return rows;
}

TEST(PngDecoder, BilevelGreyKeepsOneBitAndItsOrder) {
    const auto rows = packedRows(kW, kH, 1, 5, 1);
    const DecodedDib dib = loadOne(makePng(kW, kH, 1, 0, rows, {physChunk(11811, 11811)}));
    ASSERT_EQ(dib.bitCount, 1);
    ASSERT_EQ(dib.palette.size(), 2u);
    EXPECT_EQ(dib.palette[0].red, 0); // PNG grey 0 is black
    EXPECT_EQ(dib.palette[1].red, 255);
    EXPECT_EQ(dib.xPerMetre, 11811u);
    // The leftmost pixel is the highest bit of its byte: x = 10 is found in byte 1 after a shift
    // of 7 - 2 = 5.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(dib.index(x, y), rows[size_t(y)][size_t(x) / 8] >> (7 - x % 8) & 1);
}

TEST(PngDecoder, PaletteWithTransparencyKeepsAPaletteCompositedOnWhite) {
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 0, 255, 10, 20, 30};
    // The maximum of 2 keeps each index within the three palette entries.
    const auto rows = packedRows(kW, kH, 8, 9, 2);
    const Bytes trns = {255, 0, 255}; // entry 1 fully transparent
    const DecodedDib dib = loadOne(makePng(kW, kH, 8, 3, rows, {{"PLTE", palette}, {"tRNS", trns}}));
    // The decoder may choose a smaller depth and number its entries anew, so colours are compared
    // below and not indices.
    ASSERT_LE(dib.bitCount, 8);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int index = rows[size_t(y)][size_t(x)];
            const Colour c = dib.pixel(x, y);
            const Colour expected = index == 1
                                        ? Colour{255, 255, 255}
                                        : Colour{palette[size_t(index) * 3], palette[size_t(index) * 3 + 1],
                                                 palette[size_t(index) * 3 + 2]};
            ASSERT_EQ(c.red, expected.red);
            ASSERT_EQ(c.green, expected.green);
            ASSERT_EQ(c.blue, expected.blue);
        }
}

TEST(PngDecoder, SixteenBitColourBecomesEightBit) {
    // Three samples per pixel, hence kW * 3 samples in a row of kW pixels.
    const auto rows = packedRows(kW * 3, kH, 16, 4, 65535);
    const DecodedDib dib = loadOne(makePng(kW, kH, 16, 2, rows));
    ASSERT_EQ(dib.bitCount, 24);
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A pixel takes 6 bytes and its first one is the high byte of red. The tolerance of 1
            // allows both cutting and rounding: 0x12FF may become 0x12 or 0x13.
            const int red = rows[size_t(y)][size_t(x) * 6];
            worst = std::max(worst, std::abs(dib.pixel(x, y).red - red));
        }
    EXPECT_LE(worst, 1);
}

TEST(PngDecoder, GreyWithAlphaIsCompositedOntoWhite) {
    std::vector<Bytes> rows(size_t(kH), Bytes(size_t(kW) * 2));
    for (auto& row : rows)
        for (int x = 0; x < kW; ++x) {
            row[size_t(x) * 2] = 0;                   // black
            row[size_t(x) * 2 + 1] = x % 2 ? 255 : 0; // opaque or transparent
        }
    // Even columns are fully transparent and must show the white behind them, odd ones are opaque
    // and stay black. Alpha is either 0 or 255, so there is no blending to round and the checks
    // can be exact.
    const DecodedDib dib = loadOne(makePng(kW, kH, 8, 4, rows));
    ASSERT_EQ(dib.bitCount, 8);
    EXPECT_TRUE(isGreyTable(dib));
    EXPECT_EQ(dib.index(0, 0), 255);
    EXPECT_EQ(dib.index(1, 0), 0);
}

TEST(TiffDecoder, MultiPageFileGivesEveryPageInOrder) {
    // The four pages differ in size, depth, colour model and compression, so anything carried over
    // from one page to the next would show.
    TiffPage g4{kW, kH,  1,   1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, packedRows(kW, kH, 1, 1, 1),
                {}, 300, 300, 2};
    TiffPage lzw{40, 20, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, bgrToRgbRows(gradientBgr(40, 20)),
                 {}, 0,  0, 2};
    std::vector<uint16_t> map(3 * 16, 0);
    for (int i = 0; i < 16; ++i) {
        // Red rises with the index, green stays 0 and blue is full everywhere, since 32 + i lies
        // in the last third of the map. Entry 5 has red 5 * 4369 = 21845, which is 85 = 5 * 17 at
        // 8 bits.
        map[size_t(i)] = uint16_t(i * 4369);
        map[size_t(32 + i)] = 65535;
    }
    TiffPage palette{9,   5,   4,   1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, packedRows(9, 5, 4, 2, 15),
                     map, 100, 100, 3};
    TiffPage grey16{
        7,  3, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE, packedRows(7, 3, 16, 3, 65535),
        {}, 0, 0,  2};
    const auto dibs = loadAll(makeTiff({g4, lzw, palette, grey16}));
    ASSERT_EQ(dibs.size(), 4u);

    EXPECT_EQ(dibs[0].bitCount, 1);
    // The stored bits are kept and the palette has white first instead, which is why the loop
    // below can compare indices with the page's own bits.
    EXPECT_EQ(dibs[0].palette[0].red, 255) << "MinIsWhite keeps 0 = white";
    EXPECT_EQ(dibs[0].xPerMetre, 11811u);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(dibs[0].index(x, y), g4.rows[size_t(y)][size_t(x) / 8] >> (7 - x % 8) & 1);

    EXPECT_EQ(dibs[1].bitCount, 24);
    EXPECT_EQ(maxDifference(dibs[1], gradientBgr(40, 20)), 0);

    EXPECT_EQ(dibs[2].bitCount, 4);
    EXPECT_EQ(dibs[2].xPerMetre, 10000u); // 100 per centimetre
    for (int x = 0; x < 9; ++x) {
        // Two pixels share a byte, the even one in the high half: x = 3 is the low half of byte 1.
        const int index = palette.rows[0][size_t(x) / 2] >> (x % 2 ? 0 : 4) & 15;
        EXPECT_EQ(dibs[2].pixel(x, 0).red, index * 17);
        EXPECT_EQ(dibs[2].pixel(x, 0).blue, 255);
    }

    EXPECT_EQ(dibs[3].width, 7);
    // packedRows puts the high byte first, but the page takes its rows as little-endian samples.
    // The second byte is therefore the high one: 0x12 0x80 is read as 0x8012 and becomes about
    // 0x80.
    EXPECT_NEAR(dibs[3].pixel(0, 0).green, grey16.rows[0][1], 1) << "samples are native little-endian";
}

TEST(TiffDecoder, ReducedResolutionCopiesAndMasksAreNoPages) {
    // A page of one flat level, so that the level found in a result tells which page it came from.
    auto grey = [](int width, int height, uint8_t level, uint32_t subfileType) {
        TiffPage page;
        page.width = width;
        page.height = height;
        page.photometric = PHOTOMETRIC_MINISBLACK;
        page.rows.assign(size_t(height), Bytes(size_t(width), level));
        page.subfileType = subfileType;
        return page;
    };
    // The first and third pages are to remain, with levels 10 and 30. The last one has the page
    // flag as well, but being a reduced copy outweighs it.
    const auto dibs = loadAll(makeTiff({grey(40, 30, 10, 0), grey(10, 8, 20, FILETYPE_REDUCEDIMAGE),
                                        grey(40, 30, 30, FILETYPE_PAGE), grey(40, 30, 0, FILETYPE_MASK),
                                        grey(20, 15, 50, FILETYPE_PAGE | FILETYPE_REDUCEDIMAGE)}));
    ASSERT_EQ(dibs.size(), 2u);
    EXPECT_EQ(dibs[0].index(0, 0), 10);
    EXPECT_EQ(dibs[1].index(0, 0), 30);
    // A file of nothing but thumbnails still shows them.
    const auto thumbnails = loadAll(makeTiff({grey(10, 8, 20, FILETYPE_REDUCEDIMAGE)}));
    EXPECT_EQ(thumbnails.size(), 1u);
}

TEST(TiffDecoder, AlphaOfEveryKindIsFlattenedOntoWhite) {
    // Half-covering alpha over an orange: flattened onto white, whether the file stores the colour as
    // it is (unassociated) or multiplied by the alpha already (associated).
    const int a = 128;
    // + 127 rounds the division by 255 to nearest. Colour 200 gives (200 * 128 + 255 * 127 + 127)
    // / 255 = 227.
    auto onWhite = [&](int colour) { return (colour * a + 255 * (255 - a) + 127) / 255; };
    // All pixels of the page are the same, so any one of them can be checked. The pixel list needs
    // exactly as many bytes as there are samples.
    auto page = [](uint16_t samples, uint16_t photometric, uint16_t extra, Bytes pixel) {
        TiffPage tiff;
        tiff.width = 4;
        tiff.height = 2;
        tiff.samplesPerPixel = samples;
        tiff.photometric = photometric;
        tiff.extraSample = extra;
        Bytes row;
        for (int x = 0; x < 4; ++x)
            row.insert(row.end(), pixel.begin(), pixel.end());
        tiff.rows.assign(2, row);
        return tiff;
    };
    const uint8_t r = 200, g = 100, b = 50;
    // The colour as an associated file stores it: 200 becomes 100. Adding the white share, 255 -
    // 128 = 127, gives 227 again, so both kinds have the same expected result.
    auto times = [&](int colour) { return uint8_t((colour * a + 127) / 255); };
    struct Case {
        const char* what;
        TiffPage tiff;
        int red, green, blue;
    };
    const Case cases[] = {
        {"RGB unassociated", page(4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, {r, g, b, a}), onWhite(r),
         onWhite(g), onWhite(b)},
        {"RGB associated",
         page(4, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA, {times(r), times(g), times(b), a}), onWhite(r),
         onWhite(g), onWhite(b)},
        {"grey unassociated", page(2, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, {r, a}), onWhite(r),
         onWhite(r), onWhite(r)},
        {"grey associated", page(2, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, {times(r), a}),
         onWhite(r), onWhite(r), onWhite(r)},
    };
    for (const Case& c : cases) {
        const DecodedDib dib = loadOne(makeTiff({c.tiff}));
        // The associated samples have already been rounded once when they were multiplied, so a
        // difference of 1 is allowed.
        EXPECT_NEAR(dib.pixel(1, 1).red, c.red, 1) << c.what;
        EXPECT_NEAR(dib.pixel(1, 1).green, c.green, 1) << c.what;
        EXPECT_NEAR(dib.pixel(1, 1).blue, c.blue, 1) << c.what;
    }
}

TEST(TiffDecoder, CmykBecomesRgb) {
    // Three pixels of cyan, magenta, yellow and black, where 0 is no ink: the first is bare paper,
    // the second full cyan, the third full black.
    std::vector<Bytes> rows(4, Bytes{0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255});
    const TiffPage page{3, 4, 8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW, rows, {}, 0, 0, 2};
    const DecodedDib dib = loadOne(makeTiff({page}));
    ASSERT_EQ(dib.bitCount, 24);
    EXPECT_EQ(dib.pixel(0, 0).red, 255);
    EXPECT_EQ(dib.pixel(1, 0).red, 0); // cyan
    EXPECT_EQ(dib.pixel(1, 0).blue, 255);
    EXPECT_EQ(dib.pixel(2, 0).green, 0); // black
}

struct BmpCase {
    const char* name;
    int bitCount;
    uint32_t compression;
    bool topDown;
};

// The fixture is empty and only hands the case to the test body.
class BmpDecoder : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecoder, DecodesPixelsPaletteAndResolution) {
    const BmpCase c = GetParam();
    // A BMP stores its resolution per metre already, so 3780 has to come back unchanged.
    BmpSpec spec{kW, kH, c.bitCount, c.compression, c.topDown, {}, 3780, 3780, {}};
    const int entries = c.bitCount <= 8 ? 1 << c.bitCount : 0;
    // Red and blue wrap around beyond 255, but 255 - i differs for each entry, so no two entries
    // are equal even with 256 of them.
    for (int i = 0; i < entries; ++i)
        spec.palette.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3)});
    const auto picture = gradientBgr(kW, kH);
    std::vector<Bytes> rows = c.bitCount <= 8 ? packedRows(kW, kH, c.bitCount, 8, entries - 1) : picture;
    // Each pixel gets a fourth byte of 0. Taken as alpha it would mean fully transparent, and the
    // exact comparison at the end would fail.
    if (c.bitCount == 32)
        for (auto& row : rows) {
            Bytes wide;
            for (int x = 0; x < kW; ++x) {
                wide.insert(wide.end(), row.begin() + x * 3, row.begin() + x * 3 + 3);
                wide.push_back(0);
            }
            row = wide;
        }
    Bytes data;
    // A literal run is 0, the count and the indices, filled up to an even length; 61 is odd, so
    // one more byte is needed or the codes after it would be read from the wrong place. 0 0 ends a
    // row and 0 1 the picture. A count must be at least 3, as 0 to 2 after a zero are such codes.
    // Rows go from the bottom up.
    if (c.compression == 1) { // RLE8: one literal run per row
        for (int y = kH - 1; y >= 0; --y) {
            data.insert(data.end(), {0, uint8_t(kW)});
            data.insert(data.end(), rows[size_t(y)].begin(), rows[size_t(y)].end());
            if (kW % 2)
                data.push_back(0);
            data.insert(data.end(), {0, 0});
        }
        data.insert(data.end(), {0, 1});
    } else if (c.compression == 2) { // RLE4: encoded runs of two alternating indices
        for (int y = kH - 1; y >= 0; --y) {
            data.insert(data.end(), {uint8_t(kW), uint8_t(y % 16 << 4 | 3)});
            data.insert(data.end(), {0, 0});
        }
        data.insert(data.end(), {0, 1});
        // The random rows were not used for this file, so they are replaced by what the runs
        // decode to. Each byte holds two pixels and equals the byte of the run.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                rows[size_t(y)][size_t(x) / 2] = uint8_t((y % 16) << 4 | 3);
    } else {
        data = bmpPixels(spec, rows);
    }
    const DecodedDib dib = loadOne(makeBmp(spec, data));
    EXPECT_EQ(dib.width, kW);
    EXPECT_EQ(dib.height, kH);
    EXPECT_EQ(dib.xPerMetre, 3780u);
    if (c.bitCount <= 8) {
        ASSERT_EQ(dib.bitCount, c.bitCount);
        ASSERT_EQ(dib.palette.size(), size_t(entries));
        EXPECT_EQ(dib.palette[1].red, 7);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int bit = x * c.bitCount;
                // The index is shifted down to the lowest bits and its neighbours are masked off.
                // At 4 bits, x = 2 starts at bit 8: byte 1, shift 4, mask 15.
                const int expected =
                    rows[size_t(y)][size_t(bit / 8)] >> (8 - c.bitCount - bit % 8) & (entries - 1);
                ASSERT_EQ(dib.index(x, y), expected) << x << "," << y;
            }
    } else {
        EXPECT_EQ(dib.bitCount, 24);
        // Top-down files are held to the same picture as bottom-up ones, so the order of rows in
        // the file must not show in the result.
        EXPECT_EQ(maxDifference(dib, picture), 0);
    }
}

// The case's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, BmpDecoder,
                         ::testing::Values(BmpCase{"bits1", 1, 0, false}, BmpCase{"bits4", 4, 0, false},
                                           BmpCase{"bits8", 8, 0, false}, BmpCase{"bits24", 24, 0, false},
                                           BmpCase{"bits32", 32, 0, false}, BmpCase{"topDown24", 24, 0, true},
                                           BmpCase{"rle8", 8, 1, false}, BmpCase{"rle4", 4, 2, false}),
                         [](const ::testing::TestParamInfo<BmpCase>& param) { return param.param.name; });

TEST(BmpDecoder16, BitFieldsAreExpanded) {
    // The masks give red 5 bits, green 6 and blue 5. The bytes 0x00 0xF8 are the little-endian
    // value 0xF800, full red. 255 is expected and not 31 << 3 = 248, so the bits have to be scaled
    // to the full range.
    BmpSpec spec{2, 1, 16, 3, false, {}, 0, 0, {0xF800, 0x07E0, 0x001F}};
    const Bytes data = {0x00, 0xF8, 0x1F, 0x00}; // red, blue
    const DecodedDib dib = loadOne(makeBmp(spec, data));
    EXPECT_EQ(dib.pixel(0, 0).red, 255);
    EXPECT_EQ(dib.pixel(1, 0).blue, 255);
    EXPECT_EQ(dib.pixel(1, 0).red, 0);
}

TEST(GifDecoder, SingleFrameKeepsItsPalette) {
    GifFrame frame{0, 0, 5, 3, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}, -1, 0};
    const std::vector<Colour> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const DecodedDib dib = loadOne(makeGif(5, 3, palette, {frame}));
    // Four colours would fit into 2 bits, but the bitmap goes up to 4, the next usual DIB depth.
    EXPECT_EQ(dib.bitCount, 4);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(dib.index(i % 5, i / 5), frame.indices[size_t(i)]);
    EXPECT_EQ(dib.pixel(1, 0).red, 255);
}

TEST(GifDecoder, AnimationGivesEveryFrameComposited) {
    const std::vector<Colour> palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    // The first frame fills the screen with red. The second covers the four middle pixels, blue at
    // (1, 1) and (2, 2) and transparent at the other two, where red must remain. The third only
    // puts a blue dot in the corner, so blue at (1, 1) in the last picture shows that it builds on
    // the second.
    GifFrame first{0, 0, 4, 4, std::vector<uint8_t>(16, 1), -1, 1};
    GifFrame second{1, 1, 2, 2, {2, 0, 0, 2}, 0, 1}; // index 0 transparent
    GifFrame third{0, 0, 1, 1, {2}, -1, 1};
    const auto dibs = loadAll(makeGif(4, 4, palette, {first, second, third}));
    ASSERT_EQ(dibs.size(), 3u);
    for (const auto& dib : dibs) {
        EXPECT_EQ(dib.width, 4);
        EXPECT_EQ(dib.bitCount, 24);
    }
    EXPECT_EQ(dibs[0].pixel(1, 1).red, 255);
    EXPECT_EQ(dibs[1].pixel(1, 1).blue, 255);
    EXPECT_EQ(dibs[1].pixel(2, 1).red, 255) << "transparent pixels keep the frame below";
    EXPECT_EQ(dibs[2].pixel(0, 0).blue, 255);
    EXPECT_EQ(dibs[2].pixel(1, 1).blue, 255);
}

TEST(GifDecoder, FramesPartlyOutsideTheScreenAreClipped) {
    const std::vector<Colour> palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    // The frame starts at (3, 2) on a screen of 5 by 4, so only its left two columns and upper two
    // rows are visible. Blue at (3, 2) and red at (4, 3) show that it is cut off and not shifted.
    GifFrame frame{3, 2, 4, 4, std::vector<uint8_t>(16, 1), -1, 0};
    for (int x = 0; x < 4; ++x)
        frame.indices[size_t(x)] = 2; // the frame's top row is blue
    // Tried alone and as an animation of two, because a single frame keeps its palette while
    // several are composited at 24 bits.
    for (const auto& frames : {std::vector<GifFrame>{frame}, std::vector<GifFrame>{frame, frame}}) {
        const auto dibs = loadAll(makeGif(5, 4, palette, frames));
        ASSERT_EQ(dibs.size(), frames.size());
        for (const auto& dib : dibs) {
            ASSERT_EQ(dib.width, 5);
            ASSERT_EQ(dib.height, 4);
            EXPECT_EQ(dib.pixel(0, 0).red, 255) << "the screen outside the frame is white";
            EXPECT_EQ(dib.pixel(0, 0).blue, 255);
            EXPECT_EQ(dib.pixel(3, 2).blue, 255);
            EXPECT_EQ(dib.pixel(3, 2).red, 0);
            EXPECT_EQ(dib.pixel(4, 3).red, 255);
            EXPECT_EQ(dib.pixel(4, 3).blue, 0);
        }
    }
}

TEST(WebpDecoder, LosslessAndLossyDecode) {
    const auto picture = gradientBgr(kW, kH);
    // The last argument chooses lossless coding, which has to give the picture back exactly; the
    // lossy file gets a wide tolerance.
    EXPECT_EQ(maxDifference(loadOne(makeWebp(picture, kW, kH, true)), picture), 0);
    EXPECT_LE(maxDifference(loadOne(makeWebp(picture, kW, kH, false)), picture), 80);
}

TEST(WebpDecoder, TransparentPixelsBecomeWhite) {
    const auto picture = gradientBgr(8, 8);
    // All the pixels have alpha 0, so nothing of the picture's own colours may show through.
    const DecodedDib dib = loadOne(makeWebp(picture, 8, 8, true, 0));
    EXPECT_EQ(dib.pixel(3, 3).red, 255);
    EXPECT_EQ(dib.pixel(3, 3).blue, 255);
}

TEST(PnmDecoder, PlainAndRawVariants) {
    struct Case {
        std::string text;
        int bitCount;
        Colour pixel10; // pixel (1, 0)
    };
    // In the 1-bit forms 1 is black: 0x40 is 0100 0000, so pixel 1 is set. Other samples are
    // scaled from their maximum to 255: 15 of 15 gives 255, and the 16-bit 0x8000, high byte
    // first, gives 128. The last string needs its length of 6, because as a plain C string it
    // would end at its first zero byte.
    const std::vector<Case> cases = {
        {"P1\n# comment\n3 2\n0 1 0\n1 0 1\n", 1, {0, 0, 0}},
        {std::string("P4 3 2\n") + char(0x40) + char(0xA0), 1, {0, 0, 0}},
        {"P2 2 1 15\n0 15\n", 8, {255, 255, 255}},
        {std::string("P5 2 1 255\n") + char(0) + char(128), 8, {128, 128, 128}},
        {"P3 2 1 255\n0 0 0 10 20 30\n", 24, {10, 20, 30}},
        {std::string("P6 2 1 65535\n") + std::string(6, '\0') + std::string("\xFF\xFF\x00\x00\x80\x00", 6),
         24,
         {255, 0, 128}},
    };
    for (const auto& c : cases) {
        const DecodedDib dib = loadOne(Bytes(c.text.begin(), c.text.end()));
        EXPECT_EQ(dib.bitCount, c.bitCount) << c.text;
        // The failure has already been recorded, and without rows there is no pixel to read.
        if (dib.rows.empty())
            continue;
        const Colour p = dib.pixel(1, 0);
        EXPECT_EQ(p.red, c.pixel10.red) << c.text;
        EXPECT_EQ(p.green, c.pixel10.green) << c.text;
        EXPECT_EQ(p.blue, c.pixel10.blue) << c.text;
    }
}

// A file loads from its path as from memory, whole and cut short (a cut file loads from neither).
void expectFileLoadsAsMemory(const Bytes& file, const std::string& what) {
    const std::string path = tempPath("onepass.image");
    // Whole, one byte short, cut in the middle of the data, and only the first two bytes.
    for (size_t length : {file.size(), file.size() - 1, file.size() / 2, size_t(2)}) {
        const Bytes bytes(file.begin(), file.begin() + long(length));
        writeFile(path, bytes);
        Collector fromFile, fromMemory;
        const int fileCode =
            loadMultiImage(path.c_str(), &fromFile, collectCount, collect, collectDone, nullptr);
        const int memoryCode = loadMultiImageFromMem(bytes.data(), bytes.size(), &fromMemory, collectCount,
                                                     collect, collectDone, nullptr);
        const std::string cut = what + " cut to " + std::to_string(length);
        EXPECT_EQ(fileCode, memoryCode) << cut;
        EXPECT_EQ(fileCode == 0, length == file.size()) << cut;
        EXPECT_TRUE(fromFile.outputs == fromMemory.outputs) << cut;
        EXPECT_EQ(fromFile.count, fromMemory.count) << cut;
    }
    std::remove(path.c_str());
}

// A PNM file is read in one pass through a buffer instead of whole: rows longer than the buffer, a
// header longer than it, every sample size, and the same files cut short.
TEST(PnmDecoder, FilesReadInOnePassDecodeAsInMemory) {
    Random random(7);
    auto noise = [&](size_t count) {
        std::string bytes(count, '\0');
        for (char& byte : bytes)
            byte = char(random.next());
        return bytes;
    };
    // The sizes follow from the headers: a maximum of 1000 needs two bytes per sample, so 7 * 5 *
    // 3 * 2, and 19 pixels of 1 bit take 3 bytes per row. With a maximum of 100 the noise also
    // holds larger samples, which both readers must treat alike. The plain text files end in a
    // one-digit sample without a newline, so that losing one byte loses the sample; 30 cut to 3
    // would still be valid.
    const std::vector<std::string> files = {
        "P6 30000 3 255\n" + noise(30000 * 3 * 3),
        "P6\n# " + std::string(70000, 'c') + "\n2 2\n255\n" + noise(12),
        "P5 300 200 100\n" + noise(300 * 200),
        "P6 7 5 1000\n" + noise(7 * 5 * 3 * 2),
        "P4 19 3\n" + noise(3 * 3),
        "P2\n# grey\n3 1 7\n0 7 3",
        "P3 2 1 255\n0 0 0 10 20 3",
    };
    for (const std::string& file : files)
        expectFileLoadsAsMemory(Bytes(file.begin(), file.end()), file.substr(0, 8));
}

// Plain BMP files (uncompressed, 24 bits or a palette, no profile) are read in one pass as well, with
// the padding of their rows left out of the bitmap; the others are read whole.
TEST(BmpDecoder, FilesReadInOnePassDecodeAsInMemory) {
    const auto picture = gradientBgr(5, 3);
    std::vector<Bytes> indices(3, Bytes(5));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            indices[size_t(y)][size_t(x)] = uint8_t((x + y) % 2);
    // 0xA8 is 1010 1000, so the five pixels alternate between the two colours, beginning with
    // white.
    const std::vector<Bytes> bits(3, Bytes{0xA8});
    const std::vector<Colour> twoColours = {{0, 0, 0}, {255, 255, 255}};
    const struct {
        const char* what;
        BmpSpec spec;
        std::vector<Bytes> rows;
    } cases[] = {
        {"24-bit", {5, 3, 24, 0, false, {}, 3780, 3780, {}}, picture},
        {"24-bit top-down", {5, 3, 24, 0, true, {}, 0, 0, {}}, picture},
        {"8-bit palette", {5, 3, 8, 0, false, twoColours, 0, 0, {}}, indices},
        {"1-bit", {5, 3, 1, 0, false, twoColours, 0, 0, {}}, bits},
        {"32-bit, read whole", {5, 3, 32, 0, false, {}, 0, 0, {}}, {}},
    };
    for (const auto& c : cases) {
        // Empty rows mark the 32-bit case, which gets 5 * 4 * 3 = 60 equal bytes in place of a
        // picture; only the agreement of the two loaders matters here.
        Bytes pixels = c.rows.empty() ? Bytes(5 * 4 * 3, 0x40) : bmpPixels(c.spec, c.rows);
        // A row of 5 * 3 = 15 bytes is padded to 16, so byte 15 of each row is padding. A value
        // other than 0 there makes it visible if it reaches the bitmap.
        if (c.spec.bitCount == 24)
            for (size_t row = 0; row < 3; ++row)
                pixels[row * 16 + 15] = 0xAA; // padding the bitmap must not take
        expectFileLoadsAsMemory(makeBmp(c.spec, pixels), c.what);
    }
}

TEST(Loaders, FileLoaderAndOnePageLoaderAgreeWithTheMemoryLoader) {
    const Bytes png = makePng(3, 2, 8, 0, {{0, 128, 255}, {1, 2, 3}});
    const std::string path = tempPath("loader.png");
    writeFile(path, png);
    Collector collector;
    ASSERT_EQ(loadMultiImage(path.c_str(), &collector, collectCount, collect, collectDone, nullptr), 0);
    std::remove(path.c_str());
    ASSERT_EQ(collector.outputs.size(), 1u);
    EXPECT_EQ(collector.count, 1);

    void* dib = nullptr;
    size_t size = 0;
    ASSERT_EQ(loadOnepageImageFromMem(png.data(), png.size(), 0, 0, mallocAllocator, &dib, &size), 0);
    // Both loaders have to give the same bytes, headers included, and not just the same picture.
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(dib), static_cast<uint8_t*>(dib) + size), collector.outputs[0]);
    // The memory came from the allocator passed in and belongs to the caller, which releases it
    // with the matching free.
    std::free(dib);

    EXPECT_EQ(loadMultiImage("/nonexistent/file.png", &collector, nullptr, collect, nullptr, nullptr),
              KIMG_ERR_IO);
}

TEST(Loaders, OnePageLoaderTakesTheFirstPage) {
    // The pages differ in size, so the width alone already tells which one was taken.
    TiffPage a{2, 2, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {{1, 2}, {3, 4}}, {}, 0, 0, 2};
    TiffPage b{3, 1, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {{9, 9, 9}}, {}, 0, 0, 2};
    const Bytes tiff = makeTiff({a, b});
    void* dib = nullptr;
    size_t size = 0;
    ASSERT_EQ(loadOnepageImageFromMem(tiff.data(), tiff.size(), 0, 0, mallocAllocator, &dib, &size), 0);
    // readDib gets a copy of the bytes, so the loader's buffer can be freed before the result is
    // checked.
    const DecodedDib decoded = readDib(Bytes(static_cast<uint8_t*>(dib), static_cast<uint8_t*>(dib) + size));
    std::free(dib);
    EXPECT_EQ(decoded.width, 2);
    EXPECT_EQ(decoded.index(1, 1), 4);
}

TEST(Loaders, ACallbackThatFailsStopsTheLoader) {
    const Bytes png = makePng(1, 1, 8, 0, {{7}});
    auto refuseMemory = [](void*, const unsigned char*, size_t) { return 1; };
    auto refuseCount = [](void*, int) { return 5; };
    // A picture refused by the output callback is reported as lack of memory. The count callback
    // is null here, so it may be left out.
    EXPECT_EQ(loadMultiImageFromMem(png.data(), png.size(), nullptr, nullptr, refuseMemory, nullptr, nullptr),
              KIMG_ERR_NO_MEMORY);
    Collector collector;
    // The callback's own code 5 is not passed on but becomes the loader's callback error. The
    // count comes before the first picture, so nothing may have been collected.
    EXPECT_EQ(
        loadMultiImageFromMem(png.data(), png.size(), &collector, refuseCount, collect, nullptr, nullptr),
        KIMG_ERR_CALLBACK);
    EXPECT_TRUE(collector.outputs.empty());
}

} // namespace
} // namespace kimgtest
