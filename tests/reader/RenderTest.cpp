// Rendered pages against MuPDF's own command-line renderer (pixel-exact), and the DIB layout.
#include "MiniPdf.h"
#include "TestSupport.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cmath>

namespace readertest {
namespace {

class RenderTest : public ::testing::TestWithParam<FixtureId> {};

// Renders one page and records what the callbacks deliver. ASSERT cannot be used in a function
// that returns a value, so the checks here only record a failure and let it go on. Callers must
// make sure a page arrived before they index pages[0].
PageCollector RenderOne(const Fixture& fixture, int pixelFormat, double dpi, int pageIndex) {
    PageCollector collector;
    int code = ReadPdfStreamPageToImage(fixture.bytes.data(), SizeOf(fixture), pixelFormat, dpi, pageIndex,
                                        PasswordOf(fixture), &collector, PageCollector::SetPageCount,
                                        PageCollector::ReceivePage, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(collector.pages.size(), 1u);
    return collector;
}

// Rounds down: 15 pages give index 7. A file of one page gives 0, so the colour test then renders
// its first page twice.
int MiddlePage(const Fixture& fixture) {
    int pageCount = 0;
    GetPdfFileStreamPageCount(fixture.bytes.data(), SizeOf(fixture), &pageCount, PasswordOf(fixture));
    return pageCount / 2;
}

TEST_P(RenderTest, ColourPagesEqualReferenceRenderer) {
    READER_FIXTURE_OR_SKIP(fixture, GetParam());
    for (int pageIndex : {0, MiddlePage(*fixture)}) {
        PageCollector ours = RenderOne(*fixture, 24, 72, pageIndex);
        ASSERT_EQ(ours.pages.size(), 1u);
        Raster reference;
        ASSERT_TRUE(ReferenceRender(*fixture, pageIndex, 72, false, reference));
        Raster rendered = DibToRaster(ours.pages[0].image);
        // The sizes are asserted before Compare, so the samples are only matched up between
        // pictures of equal shape.
        ASSERT_EQ(rendered.width, reference.width);
        ASSERT_EQ(rendered.height, reference.height);
        Difference difference = Compare(rendered, reference);
        EXPECT_EQ(difference.largest, 0) << "page " << pageIndex;
        EXPECT_EQ(difference.differingShare, 0.0) << "page " << pageIndex;
    }
}

TEST_P(RenderTest, GreyPagesEqualReferenceRenderer) {
    READER_FIXTURE_OR_SKIP(fixture, GetParam());
    // Grey is compared at another resolution than colour, 50 instead of 72, so the scaling is
    // checked at a size that is not one pixel per point.
    PageCollector ours = RenderOne(*fixture, 8, 50, 0);
    ASSERT_EQ(ours.pages.size(), 1u);
    Raster reference;
    ASSERT_TRUE(ReferenceRender(*fixture, 0, 50, true, reference));
    Raster rendered = DibToRaster(ours.pages[0].image);
    ASSERT_EQ(rendered.width, reference.width);
    ASSERT_EQ(rendered.height, reference.height);
    Difference difference = Compare(rendered, reference);
    EXPECT_EQ(difference.largest, 0);
    EXPECT_EQ(difference.differingShare, 0.0);
}

// The list holds only ids and loads no file while the tests are being registered. A missing file
// is noticed inside the test, which then skips.
INSTANTIATE_TEST_SUITE_P(RealFiles, RenderTest, ::testing::ValuesIn(AllFixtures()), FixtureName);

// Every pixel format: header, palette, resolution, and the same picture in each.
TEST(RenderLayoutTest, PixelFormatsShareOnePicture) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    const double dpi = 40;
    PageCollector grey = RenderOne(*fixture, 8, dpi, 1);
    PageCollector bilevel = RenderOne(*fixture, 1, dpi, 1);
    PageCollector colour = RenderOne(*fixture, 24, dpi, 1);
    PageCollector alpha = RenderOne(*fixture, 32, dpi, 1);
    // All four must hold a page before the loop and the checks below index pages[0].
    ASSERT_FALSE(grey.pages.empty() || bilevel.pages.empty() || colour.pages.empty() || alpha.pages.empty());
    for (const PageCollector* collector : {&grey, &bilevel, &colour, &alpha}) {
        const PageCollector::Page& page = collector->pages[0];
        EXPECT_TRUE(page.parsed);
        EXPECT_EQ(page.pageIndex, 1);
        EXPECT_EQ(page.dpi, 40);
        // DIB headers give the resolution in pixels per metre: 40 / 0.0254 = 1574.8, rounded to
        // 1575.
        EXPECT_EQ(page.image.pixelsPerMetre, std::lround(dpi / 0.0254));
        EXPECT_EQ(page.image.width, grey.pages[0].image.width);
        // The count callback must come exactly once and give the pages of the whole file, although
        // only one page is rendered.
        EXPECT_EQ(collector->pageCounts, std::vector<int>{15});
    }
    EXPECT_EQ(grey.pages[0].image.paletteEntries, 256);
    // Palette entries take four bytes, so entry 200 starts at byte 800. Its value of 200 shows
    // that a grey sample is its own intensity.
    EXPECT_EQ(grey.pages[0].image.palette[4 * 200], 200);
    const DibImage& bits = bilevel.pages[0].image;
    ASSERT_EQ(bits.paletteEntries, 2);
    // Entries are blue, green, red and a reserved byte. Entry 0 is black and entry 1 white, which
    // is why a set bit counts as white below.
    EXPECT_EQ(std::vector<unsigned char>(bits.palette.begin(), bits.palette.end()),
              (std::vector<unsigned char>{0, 0, 0, 0, 255, 255, 255, 0}));
    // The bilevel page is the grey page cut at half intensity.
    const DibImage& levels = grey.pages[0].image;
    size_t mismatches = 0;
    for (int y = 0; y < bits.height; ++y) {
        for (int x = 0; x < bits.width; ++x) {
            // The leftmost pixel sits in the highest bit. For x = 10 this reads byte 1 and shifts
            // it by 7 - 2 = 5.
            bool white = (bits.rows[bits.rowBytes * y + x / 8] >> (7 - x % 8)) & 1;
            mismatches += white != (levels.rows[levels.rowBytes * y + x] >= 128) ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // BGRA is BGR with opaque alpha.
    Raster rgb = DibToRaster(colour.pages[0].image);
    Raster rgba = DibToRaster(alpha.pages[0].image);
    EXPECT_EQ(Compare(rgb, rgba).largest, 0);
    const DibImage& four = alpha.pages[0].image;
    // Alpha is the fourth byte of each pixel. The loop looks at the first stored row only.
    for (int x = 0; x < four.width; ++x) {
        ASSERT_EQ(four.rows[4 * x + 3], 255);
    }
}

TEST(RenderLayoutTest, AllPagesArriveInOrderAfterTheCount) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    PageCollector collector;
    // The calls for all pages take the resolution before the pixel format, here 12 dpi and 24
    // bits. The calls for one page take the format first, so the two numbers must be swapped when
    // a call is copied between them.
    ASSERT_EQ(ReadAllPdfStreamPageToImage(fixture->bytes.data(), SizeOf(*fixture), 12, 24, nullptr,
                                          &collector, PageCollector::SetPageCount, PageCollector::ReceivePage,
                                          nullptr),
              0);
    EXPECT_EQ(collector.pageCounts, std::vector<int>{15});
    ASSERT_EQ(collector.pages.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(collector.pages[i].pageIndex, i);
        EXPECT_TRUE(collector.pages[i].parsed);
    }
}

TEST(RenderLayoutTest, ExCallbackStopsTheRendering) {
    READER_FIXTURE_OR_SKIP(fixture, FixtureId::ObjectStreams);
    PageCollector collector;
    collector.stopAfter = 3;
    // Stopping through the callback is a normal end, so the result is still 0. Exactly three pages
    // must have arrived, and each tells the full count of 15.
    ASSERT_EQ(ReadAllPdfStreamPageToImageEx(fixture->bytes.data(), SizeOf(*fixture), 12, 8, nullptr,
                                            &collector, PageCollector::ReceivePageEx),
              0);
    ASSERT_EQ(collector.pages.size(), 3u);
    EXPECT_EQ(collector.pages[2].pageIndex, 2);
    EXPECT_EQ(collector.pages[2].pageCount, 15);

    PageCollector single;
    // Format 1, 12 dpi, page index 14: the last page as a bilevel picture.
    ASSERT_EQ(ReadPdfStreamPageToImageEx(fixture->bytes.data(), SizeOf(*fixture), 1, 12, 14, nullptr, &single,
                                         PageCollector::ReceivePageEx),
              0);
    ASSERT_EQ(single.pages.size(), 1u);
    EXPECT_EQ(single.pages[0].pageIndex, 14);
    EXPECT_EQ(single.pages[0].image.bitsPerPixel, 1);
}

// Pages of odd sizes and media boxes away from the origin in one document, larger and smaller by
// turns: each DIB is upright, blue-green-red, its row padding zero, and the same picture in every
// pixel format.
TEST(RenderLayoutTest, PagesOfOddSizesArriveUprightAndPadded) {
    // In 24 bits the rows take 303, 39, 750 and 21 bytes and are padded to multiples of four: 304,
    // 40, 752 and 24. That covers padding of one, two and three bytes. A large page before a small
    // one would also show leftover bytes of the earlier picture in the padding.
    const std::vector<std::pair<int, int>> sizes{{101, 77}, {13, 5}, {250, 3}, {7, 1}};
    MiniPdf pdf;
    std::string kids;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Each page takes two objects, the page and then its contents, after the catalog and the
        // page tree. Pages are therefore 3, 5, 7 and 9 and their contents 4, 6, 8 and 10, and the
        // order of the Add calls below must keep to that.
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    }
    pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sizes.size()) + " >>");
    for (size_t i = 0; i < sizes.size(); ++i) {
        auto [width, height] = sizes[i];
        // The left edges are -40, -3, 34 and 71 and the bottom edges 25, 14, 3 and -8, so the
        // boxes start on both sides of the origin.
        const int left = 37 * static_cast<int>(i) - 40;
        const int bottom = 25 - 11 * static_cast<int>(i);
        auto number = [](int value) { return std::to_string(value) + " "; };
        pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [" + number(left) + number(bottom) +
                number(left + width) + number(bottom + height) + "] /Contents " + number(4 + 2 * i) +
                "0 R >>");
        // Red on the top row's left pixel, blue on the bottom row's right pixel.
        pdf.AddStream("", "1 0 0 rg " + number(left) + number(bottom + height - 1) + "1 1 re f 0 0 1 rg " +
                              number(left + width - 1) + number(bottom) + "1 1 re f");
    }
    std::vector<unsigned char> bytes = pdf.Bytes();
    std::vector<PageCollector> formats;
    // The order matters: below, formats[0] is colour, formats[1] grey and formats[2] the 32-bit
    // picture.
    for (int pixelFormat : {24, 8, 32}) {
        PageCollector collector;
        ASSERT_EQ(ReadAllPdfStreamPageToImage(bytes.data(), static_cast<int>(bytes.size()), 72, pixelFormat,
                                              nullptr, &collector, PageCollector::SetPageCount,
                                              PageCollector::ReceivePage, nullptr),
                  0);
        ASSERT_EQ(collector.pages.size(), sizes.size());
        formats.push_back(std::move(collector));
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        const DibImage& colour = formats[0].pages[i].image;
        ASSERT_EQ(colour.width, sizes[i].first);
        ASSERT_EQ(colour.height, sizes[i].second);
        // DIB rows are stored from the bottom up, so the top row is the last one. Red there reads
        // 0, 0, 255 in blue-green-red order.
        const unsigned char* topRow = colour.rows.data() + colour.rowBytes * (colour.height - 1);
        EXPECT_EQ(std::vector<unsigned char>(topRow, topRow + 3), (std::vector<unsigned char>{0, 0, 255}));
        // The bottom row is stored first, so its right pixel is the last of the first row.
        const unsigned char* bottomRight = colour.rows.data() + 3 * (colour.width - 1);
        EXPECT_EQ(std::vector<unsigned char>(bottomRight, bottomRight + 3),
                  (std::vector<unsigned char>{255, 0, 0}));
        for (const PageCollector& format : formats) {
            const DibImage& image = format.pages[i].image;
            size_t pixelBytes = static_cast<size_t>(image.width) * image.bitsPerPixel / 8;
            for (int y = 0; y < image.height; ++y) {
                // Checks the bytes from the end of the pixels to the end of the row. A grey row of
                // 13 pixels has three of them, 13 to 15.
                for (size_t b = pixelBytes; b < image.rowBytes; ++b) {
                    ASSERT_EQ(image.rows[image.rowBytes * y + b], 0)
                        << image.bitsPerPixel << " bits, row " << y;
                }
            }
        }
        EXPECT_EQ(Compare(DibToRaster(colour), DibToRaster(formats[2].pages[i].image)).largest, 0);
        const DibImage& grey = formats[1].pages[i].image;
        // The red pixel turns darker than half intensity in grey, which shows that the grey
        // picture is upright too.
        EXPECT_LT(grey.rows[grey.rowBytes * (grey.height - 1)], 128);
        // On a page of one row the right pixel of the top row is the blue one, so only taller
        // pages have white there.
        if (grey.height > 1) {
            EXPECT_EQ(grey.rows[grey.rowBytes * (grey.height - 1) + grey.width - 1], 255);
        }
    }
}

} // namespace
} // namespace readertest
