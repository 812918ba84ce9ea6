/*
 * Builds small picture files in memory, asks the library for facts about them and compares the
 * answers with what went in. It starts with the format told from the bytes, then turns to JPEG:
 * Exif presence and orientation, frame size, depth, density and coding. Some files are patched or
 * cut by hand to break one thing at a time. GetJPEGMetaData must refuse damage, while
 * GetJPEGHeaders still reports the headers read before it; the last test puts the same damaged
 * files through both.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>

namespace kimgtest {
namespace {

TEST(FormatSniffer, RecognisesEveryFormatFromItsBytes) {
    const auto picture = gradientBgr(8, 8);
    struct Case {
        Bytes bytes;
        int format;
    };
    // A whole 1 x 1 grey picture whose single sample is 1. A sample of 0 would end the string
    // early, because the length is taken from the terminator.
    const std::string pnm = "P5 1 1 255\n\x01";
    // The two JPEG 2000 rows hold just the opening bytes, once of the boxed file and once of the
    // bare codestream, so recognition cannot depend on a complete picture.
    const std::vector<Case> cases = {
        {makeBmp({1, 1, 24, 0, false, {}, 0, 0, {}}, Bytes(4)), KIMG_FORMAT_BMP},
        {makeJpeg(picture, 8, 8, JpegKind::baseline), KIMG_FORMAT_JPEG},
        {makePng(1, 1, 8, 0, {{0}}), KIMG_FORMAT_PNG},
        {makeTiff({{1, 1, 8, 1, 1, 1, {{0}}, {}, 0, 0, 2}}), KIMG_FORMAT_TIFF},
        {makeGif(1, 1, {{0, 0, 0}}, {{0, 0, 1, 1, {0}, -1, 0}}), KIMG_FORMAT_GIF},
        {makeWebp(picture, 8, 8, true), KIMG_FORMAT_WEBP},
        {Bytes{0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'}, KIMG_FORMAT_JPEG2000},
        {Bytes{0xFF, 0x4F, 0xFF, 0x51, 0, 0}, KIMG_FORMAT_JPEG2000},
        {Bytes(pnm.begin(), pnm.end()), KIMG_FORMAT_PNM},
        {Bytes{'h', 'e', 'l', 'l', 'o'}, KIMG_FORMAT_UNKNOWN},
        {Bytes{}, KIMG_FORMAT_UNKNOWN},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        int format = -1;
        // An unknown format is an answer and no failure: the text and the empty input also return
        // 0.
        EXPECT_EQ(kestrFindMemoryFormatStream(cases[i].bytes.data(), cases[i].bytes.size(), &format), 0);
        EXPECT_EQ(format, cases[i].format) << "case " << i;
    }
    // Without a place for the result the call must fail, whereas empty input with one succeeds
    // above.
    EXPECT_NE(kestrFindMemoryFormatStream(nullptr, 0, nullptr), 0);
}

TEST(JpegMetadata, ExifOrientationAndPresence) {
    const Bytes plain = makeJpeg(gradientBgr(16, 8), 16, 8, JpegKind::baseline);
    // The four orientations without mirroring: upright, half turn and the two quarter turns.
    for (int orientation : {1, 3, 6, 8}) {
        const Bytes jpeg = withExif(plain, orientation);
        int has = 0, found = 0;
        EXPECT_EQ(IfJPEGHaveExifInfo(jpeg.data(), jpeg.size(), &has), 0);
        EXPECT_EQ(has, 1);
        EXPECT_EQ(GetJPEGExifData(jpeg.data(), jpeg.size(), nullptr, nullptr, nullptr, &found), 0);
        EXPECT_EQ(found, orientation);
    }
    // Both start at the opposite of the expected answer, so a call that returned 0 without writing
    // them would be noticed.
    int has = 1, found = 0;
    EXPECT_EQ(IfJPEGHaveExifInfo(plain.data(), plain.size(), &has), 0);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(GetJPEGExifData(plain.data(), plain.size(), nullptr, nullptr, nullptr, &found), 0);
    // With no Exif block the orientation is reported as 1, upright, so callers need no special
    // case.
    EXPECT_EQ(found, 1);
    const Bytes png = makePng(1, 1, 8, 0, {{0}});
    // A file that is no JPEG gives an error and not merely the answer that it has no Exif.
    EXPECT_NE(IfJPEGHaveExifInfo(png.data(), png.size(), &has), 0);
}

TEST(JpegMetadata, FrameFactsAndResolution) {
    // Neither 33 nor 17 is a multiple of 8, so a size rounded up to whole coding blocks would
    // show.
    const auto picture = gradientBgr(33, 17);
    struct Case {
        Bytes jpeg;
        int bpp, xDpi, yDpi, progressive;
    };
    // Density unit 1 counts dots per inch, unit 2 dots per centimetre: 100 x 2.54 = 254 and 50 x
    // 2.54 = 127. A file that states no density gives 0. The depth is 8 bits for each component,
    // hence 24, 8 and 32. The 200 in the last row comes with the block that withExif adds.
    const std::vector<Case> cases = {
        {withJfifDensity(makeJpeg(picture, 33, 17, JpegKind::baseline), 1, 300, 300), 24, 300, 300, 0},
        {withJfifDensity(makeJpeg(picture, 33, 17, JpegKind::progressive), 2, 100, 50), 24, 254, 127, 1},
        {makeJpeg(picture, 33, 17, JpegKind::grey), 8, 0, 0, 0},
        {makeJpeg(picture, 33, 17, JpegKind::cmyk), 32, 0, 0, 0},
        {withExif(makeJpeg(picture, 33, 17, JpegKind::baseline), 1), 24, 200, 200, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The densities and the progressive flag start at -1 because 0 is a valid answer for them.
        int width = 0, height = 0, bpp = 0, xDpi = -1, yDpi = -1, progressive = -1;
        const Bytes& jpeg = cases[i].jpeg;
        ASSERT_EQ(
            GetJPEGMetaData(jpeg.data(), jpeg.size(), &width, &height, &bpp, &xDpi, &yDpi, &progressive), 0);
        EXPECT_EQ(width, 33);
        EXPECT_EQ(height, 17);
        EXPECT_EQ(bpp, cases[i].bpp) << i;
        EXPECT_EQ(xDpi, cases[i].xDpi) << i;
        EXPECT_EQ(yDpi, cases[i].yDpi) << i;
        EXPECT_EQ(progressive, cases[i].progressive) << i;
    }
}

TEST(JpegMetadata, RefusesWhatCannotBePassedThrough) {
    Bytes jpeg = makeJpeg(gradientBgr(8, 8), 8, 8, JpegKind::baseline);
    // Turn the baseline frame header into an arithmetic-coded one.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // Only the marker's second byte changes, from a baseline frame to an arithmetic-coded
            // one; the size and the tables still read well.
            jpeg[i + 1] = 0xC9;
            break;
        }
    EXPECT_NE(GetJPEGMetaData(jpeg.data(), jpeg.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    const Bytes cut(jpeg.begin(), jpeg.begin() + 30);
    EXPECT_NE(GetJPEGMetaData(cut.data(), cut.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
}

// The headers as they are, damaged or not: what the writer's JPEG objects and kpdf's pages are made from.
TEST(JpegHeaders, WhatTheHeadersSayUpToTheFirstDamage) {
    const auto picture = gradientBgr(33, 17);
    const Bytes baseline = makeJpeg(picture, 33, 17, JpegKind::baseline);
    size_t scan = 0; // the start-of-scan marker
    while (!(baseline[scan] == 0xFF && baseline[scan + 1] == 0xDA))
        ++scan;
    Bytes garbled = baseline;
    // The segments before this point stay whole, so the frame header can still be read.
    garbled[scan] = 0x00; // no marker where the scan header was
    struct Case {
        Bytes jpeg;
        int components;
        // Floating point here, where GetJPEGMetaData hands out whole numbers.
        double xDpi, yDpi;
        int orientation;
    };
    // The last two rows stop being valid after the frame header, so size and component count must
    // still come out, with density 0 and orientation 1 as the defaults.
    const std::vector<Case> cases = {
        {withJfifDensity(baseline, 1, 300, 300), 3, 300, 300, 1},
        {withJfifDensity(makeJpeg(picture, 33, 17, JpegKind::progressive), 2, 100, 50), 3, 254, 127, 1},
        {makeJpeg(picture, 33, 17, JpegKind::grey), 1, 0, 0, 1},
        {makeJpeg(picture, 33, 17, JpegKind::cmyk), 4, 0, 0, 1},
        {withExif(baseline, 6), 3, 200, 200, 6},
        {Bytes(baseline.begin(), baseline.begin() + scan - 3), 3, 0, 0, 1}, // cut inside the last table
        {garbled, 3, 0, 0, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Cleared for each row, so no value can be carried over from the row before.
        KimgJpegHeaders headers{};
        const Bytes& jpeg = cases[i].jpeg;
        ASSERT_EQ(GetJPEGHeaders(jpeg.data(), jpeg.size(), &headers, nullptr, nullptr, nullptr), KIMG_OK)
            << i;
        EXPECT_EQ(headers.width, 33) << i;
        EXPECT_EQ(headers.height, 17) << i;
        EXPECT_EQ(headers.components, cases[i].components) << i;
        EXPECT_DOUBLE_EQ(headers.xDpi, cases[i].xDpi) << i;
        EXPECT_DOUBLE_EQ(headers.yDpi, cases[i].yDpi) << i;
        EXPECT_EQ(headers.orientation, cases[i].orientation) << i;
    }
    // The damaged ones are still no JPEG to embed.
    for (const Bytes& damaged : {cases[5].jpeg, garbled})
        EXPECT_NE(GetJPEGMetaData(damaged.data(), damaged.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr),
                  KIMG_OK);

    KimgJpegHeaders headers{};
    const Bytes png = makePng(1, 1, 8, 0, {{0}});
    // The three refusals that follow differ in code: not a JPEG, a JPEG without a frame header,
    // and no structure to fill in.
    EXPECT_EQ(GetJPEGHeaders(png.data(), png.size(), &headers, nullptr, nullptr, nullptr),
              KIMG_ERR_UNSUPPORTED);
    Bytes frameless = baseline;
    for (size_t i = 2; i + 1 < scan; ++i)
        if (frameless[i] == 0xFF && frameless[i + 1] == 0xC0) {
            // Removes the whole segment: 2 bytes of marker and 17 of content, which are 8 fixed
            // bytes and 3 for each of the 3 components. The segments around it join up cleanly, so
            // the missing frame is the only thing wrong.
            frameless.erase(frameless.begin() + long(i),
                            frameless.begin() + long(i + 2 + 17)); // 3 components
            break;
        }
    EXPECT_EQ(GetJPEGHeaders(frameless.data(), frameless.size(), &headers, nullptr, nullptr, nullptr),
              KIMG_ERR_CORRUPT);
    // The file itself is whole here, so the error can only be about the null pointer.
    EXPECT_EQ(GetJPEGHeaders(baseline.data(), baseline.size(), nullptr, nullptr, nullptr, nullptr),
              KIMG_ERR_ARGUMENT);
}

} // namespace
} // namespace kimgtest
