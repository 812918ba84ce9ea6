// Pages rendered to PNG, JPEG and TIFF files, read back with libpng, libjpeg-turbo and libtiff.
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <cmath>
#include <filesystem>

namespace readertest {
namespace {

// The expected raster and the written files share this one resolution, so their sizes match pixel
// for pixel. ReadTiff and the JPEG test also look for it in the resolution stored in the file.
constexpr int kDpi = 30;

// Gives the picture a file is compared with, rendered through the in-memory stream call instead of
// the file writer. pageIndex counts from 0, and no password is passed, so the fixture must open
// without one. If no page arrives the raster is empty, so the caller's size check fails instead of
// this function indexing an empty vector.
Raster RenderedPage(const Fixture& fixture, int pageIndex, int pixelFormat) {
    PageCollector collector;
    EXPECT_EQ(ReadPdfStreamPageToImage(fixture.bytes.data(), SizeOf(fixture), pixelFormat, kDpi, pageIndex,
                                       nullptr, &collector, nullptr, PageCollector::ReceivePage, nullptr),
              0);
    return collector.pages.empty() ? Raster{} : DibToRaster(collector.pages[0].image);
}

// Reads with libpng's simplified API, asking for 8-bit samples in tightly packed rows. A file that
// cannot be opened gives a raster without samples.
Raster ReadPng(const std::string& path, bool grey) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Raster raster;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return raster;
    }
    // At this point the format still describes the file. It has to be checked before the next line
    // replaces it with the wanted output format, because libpng would convert a colour file to
    // grey and hide the difference.
    EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLOR) == 0, grey);
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    raster.width = static_cast<int>(image.width);
    raster.height = static_cast<int>(image.height);
    raster.components = grey ? 1 : 3;
    // PNG_IMAGE_SIZE is worked out from image.format, so the output format must be set before the
    // buffer is sized.
    raster.samples.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, raster.samples.data(), 0, nullptr);
    return raster;
}

Raster ReadTiff(const std::string& path) {
    Raster raster;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return raster;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 0;
    float resolution = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution);
    // 30 is exact in a float, so comparing for equality is sound here.
    EXPECT_EQ(resolution, kDpi);
    raster.width = static_cast<int>(width);
    raster.height = static_cast<int>(height);
    raster.components = samples;
    raster.samples.resize(static_cast<size_t>(width) * height * samples);
    for (uint32_t y = 0; y < height; ++y) {
        // The buffer holds one byte for each sample with the components interleaved, so row y
        // starts at width * samples * y.
        TIFFReadScanline(tiff, raster.samples.data() + static_cast<size_t>(width) * samples * y, y, 0);
    }
    TIFFClose(tiff);
    return raster;
}

Raster ReadJpeg(const std::string& path, int& density) {
    std::vector<unsigned char> jpeg = ReadFileBytes(path);
    Raster raster;
    tjhandle decoder = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    // The length test also covers the read of bytes 14 and 15 below. When it or the header fails,
    // density keeps the caller's value.
    if (jpeg.size() > 18 && tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height,
                                                &subsampling, &colourspace) == 0) {
        raster.width = width;
        raster.height = height;
        raster.components = 3;
        raster.samples.resize(static_cast<size_t>(width) * height * 3);
        tjDecompress2(decoder, jpeg.data(), jpeg.size(), raster.samples.data(), width, 0, height, TJPF_RGB,
                      0);
        // A JFIF header right after the start marker has its horizontal density in bytes 14 and
        // 15, high byte first: 0 and 30 give 0 << 8 | 30 = 30.
        density = jpeg[14] << 8 | jpeg[15];
    }
    tjDestroy(decoder);
    return raster;
}

// Peak signal-to-noise ratio in decibels over all samples. A mean squared error of 65.025 gives 10
// * log10(65025 / 65.025) = 30, so the test's limit of 30 allows a typical error of about 8 levels
// out of 255. Equal pictures would divide by zero and get 99 instead. Both rasters need the same
// size, which the caller asserts first.
double Psnr(const Raster& a, const Raster& b) {
    double squares = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        double delta = static_cast<double>(a.samples[i]) - b.samples[i];
        squares += delta * delta;
    }
    double mean = squares / static_cast<double>(a.samples.size());
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

// first counts from 0, while the number put into the pattern counts from 1: first 1 with count 2
// writes the files numbered 2 and 3. The library's result code is handed back unchanged, 0 for
// success.
int WritePages(const Fixture& fixture, const std::string& pattern, int first, int count, bool grey = false) {
    return ReadPdfPagesToImage(fixture.bytes.data(), static_cast<long long>(fixture.bytes.size()), first,
                               count, kDpi, pattern.c_str(), 90, nullptr, grey);
}

TEST(PageFilesTest, PngAndTiffHoldTheRenderedPixels) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    ASSERT_EQ(WritePages(*fixture, ScratchPath("files-%d.png"), 1, 2), 0);
    // The padded number and the upper-case ending check that the pattern's width is honoured and
    // that the file type is found whatever the case of the ending.
    ASSERT_EQ(WritePages(*fixture, ScratchPath("files-%04d.TIFF"), 1, 2), 0);
    for (int pageIndex : {1, 2}) {
        Raster expected = RenderedPage(*fixture, pageIndex, 24);
        std::string number = std::to_string(pageIndex + 1);
        Raster png = ReadPng(ScratchPath("files-" + number + ".png"), false);
        Raster tiff = ReadTiff(ScratchPath("files-000" + number + ".TIFF"));
        for (const Raster* written : {&png, &tiff}) {
            ASSERT_EQ(written->width, expected.width);
            ASSERT_EQ(written->height, expected.height);
            // Both formats are lossless here, so not even one level of difference is allowed.
            EXPECT_EQ(Compare(*written, expected).largest, 0);
        }
    }
    // The neighbours of the range must not be written: file 1 would be the page before it and file
    // 4 the page after.
    EXPECT_FALSE(std::filesystem::exists(ScratchPath("files-1.png")));
    EXPECT_FALSE(std::filesystem::exists(ScratchPath("files-4.png")));
}

TEST(PageFilesTest, GreyscalePngIsGrey) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::Version13);
    ASSERT_EQ(WritePages(*fixture, ScratchPath("grey-%d.png"), 0, -1, true), 0);
    Raster png = ReadPng(ScratchPath("grey-1.png"), true);
    // The 8-bit rendering is the reference, so the grey file must hold the renderer's own grey
    // levels and not a later conversion that differs from them.
    Raster expected = RenderedPage(*fixture, 0, 8);
    ASSERT_EQ(png.width, expected.width);
    EXPECT_EQ(Compare(png, expected).largest, 0);
}

TEST(PageFilesTest, JpegIsCloseToTheRenderedPixels) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::Version14);
    ASSERT_EQ(WritePages(*fixture, ScratchPath("photo-%d.jpg"), 0, 1), 0);
    int density = 0;
    Raster jpeg = ReadJpeg(ScratchPath("photo-1.jpg"), density);
    Raster expected = RenderedPage(*fixture, 0, 24);
    ASSERT_EQ(jpeg.width, expected.width);
    ASSERT_EQ(jpeg.height, expected.height);
    EXPECT_GT(Psnr(jpeg, expected), 30.0);
    EXPECT_EQ(density, kDpi);
}

TEST(PageFilesTest, RefusesBadPatternsRangesAndOutputs) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    // 806 answers a pattern without exactly one page number, or with an ending that is no
    // supported type. 803 answers a range outside the file: the fixture has 15 pages, so index 15
    // is one too far, and 10 with count 6 would reach index 15. A count of 0 is a bad argument, 4,
    // and a folder that does not exist gives 805 for each of the three file types.
    const struct {
        std::string pattern;
        int first;
        int count;
        int code;
    } cases[] = {
        {ScratchPath("no-number.png"), 0, 1, 806},      {ScratchPath("two-%d-%d.png"), 0, 1, 806},
        {ScratchPath("string-%s-%d.png"), 0, 1, 806},   {ScratchPath("bitmap-%d.bmp"), 0, 1, 806},
        {ScratchPath("range-%d.png"), 15, 1, 803},      {ScratchPath("range-%d.png"), 10, 6, 803},
        {ScratchPath("range-%d.png"), -1, 1, 803},      {ScratchPath("range-%d.png"), 0, 0, 4},
        {"/nonexistent-folder/page-%d.png", 0, 1, 805}, {"/nonexistent-folder/page-%d.jpg", 0, 1, 805},
        {"/nonexistent-folder/page-%d.tif", 0, 1, 805},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(WritePages(*fixture, test.pattern, test.first, test.count), test.code) << test.pattern;
    }
    // A data length of 0 is refused as a bad argument, and so is a resolution of 0 in the call
    // after it.
    EXPECT_EQ(ReadPdfPagesToImage(fixture->bytes.data(), 0, 0, 1, kDpi, ScratchPath("x-%d.png").c_str(), 90,
                                  nullptr, false),
              4);
    EXPECT_EQ(ReadPdfPagesToImage(fixture->bytes.data(), static_cast<long long>(fixture->bytes.size()), 0, 1,
                                  0, ScratchPath("x-%d.png").c_str(), 90, nullptr, false),
              4);
}

} // namespace
} // namespace readertest
