/*
 * Drives a writer that has the fixture compressor beside it and inspects the PDFs it returns. The
 * tests go through MakePage, then look at the result code, the page's content streams, its size
 * and images as listed by the poppler tools, and rendered pixels. The expected rectangles and
 * colours come from the fixture's fixed layers, not from the bitmap, so they change together with
 * that fixture.
 */
#include "ClusteredPageHarness.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include <kestrelpdf/kestrelpdf.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST(ClusteredPage, BackgroundFirstThenEachMaskInItsColour) {
    // The list is shared by the tests in this process; without this, an earlier page's message
    // could satisfy the last check.
    Messages().clear();
    const Outcome outcome = MakePage(WRITER_BESIDE_FIXTURE, Config(""), Dib(64, 48, 24));
    ASSERT_EQ(outcome.result, PDF_OK);
    EXPECT_EQ(outcome.clusterError, "");
    EXPECT_EQ(kpdftest::CheckPdfBytes(outcome.pdf), "");
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("clustered.pdf");
    kpdftest::WriteFile(path, outcome.pdf);
    EXPECT_NE(kpdftest::Run("pdfinfo " + kpdftest::Quote(path)).output.find("64 x 48 pts"),
              std::string::npos);
    const auto contents = QpdfObjects(outcome.pdf).PageContents(path);
    // The background comes first, then one stream for each of the two masks. The order matters,
    // because later streams paint over earlier ones.
    ASSERT_EQ(contents.size(), 3u);
    // A 24 x 16 rectangle at x 8, y 28 from the bottom. On a page 48 high its top is 48 - 28 - 16
    // = 4, so it covers rows 4 to 19 from the top and holds pixel (20, 12).
    EXPECT_NE(contents[1].find("24 0 0 16 8 28 cm"), std::string::npos) << contents[1];
    EXPECT_NE(contents[1].find("1 0 0 rg"), std::string::npos);
    // An 8 x 8 square whose top is 48 - 20 - 8 = 20, so (40, 20) is its top-left pixel.
    EXPECT_NE(contents[2].find("8 0 0 8 40 20 cm"), std::string::npos) << contents[2];
    EXPECT_NE(contents[2].find("0 0 1 rg"), std::string::npos);
    const std::string images = kpdftest::Run("pdfimages -list " + kpdftest::Quote(path)).output;
    EXPECT_NE(images.find("jpx"), std::string::npos) << images;
    EXPECT_NE(images.find("stencil"), std::string::npos) << images;
    EXPECT_NE(images.find("jbig2"), std::string::npos) << images;
    EXPECT_TRUE(Near(Pixel(outcome.pdf, 20, 12), 255, 0, 0, 8));    // inside the red mask
    EXPECT_TRUE(Near(Pixel(outcome.pdf, 2, 40), 192, 128, 64, 24)); // background
    EXPECT_TRUE(Near(Pixel(outcome.pdf, 40, 20), 0, 0, 255, 8));    // a set square of the checkerboard
    // The wide tolerance of 60 makes this strict: even a bluish blend at the clear square would
    // fail.
    EXPECT_FALSE(Near(Pixel(outcome.pdf, 41, 20), 0, 0, 255, 60));  // a clear one shows the background
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), "ColorClustering start"), Messages().end());
}

TEST(ClusteredPage, JpegBackgroundAndFixedPageSize) {
    const Outcome outcome =
        MakePage(WRITER_BESIDE_FIXTURE, Config(", \"backgroundCompression\": 5", ", \"pageType\": 2"),
                 Dib(64, 48, 24));
    ASSERT_EQ(outcome.result, PDF_OK);
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("p.pdf"), outcome.pdf);
    EXPECT_NE(kpdftest::Run("pdfimages -list " + kpdftest::Quote(folder.Path("p.pdf"))).output.find("jpeg"),
              std::string::npos);
    // These are the dimensions of A4 in points; the bitmap alone would give 64 x 48.
    EXPECT_NE(kpdftest::Run("pdfinfo " + kpdftest::Quote(folder.Path("p.pdf"))).output.find("595 x 842 pts"),
              std::string::npos);
}

TEST(ClusteredPage, PageSizeIsTheOrdinaryImagePages) {
    // 1169 pixels at 100 dpi are 841.68 points: both kinds of page round them to 842.
    const Outcome outcome = MakePage(WRITER_BESIDE_FIXTURE, Config(""), Dib(100, 1169, 24, 100));
    ASSERT_EQ(outcome.result, PDF_OK);
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("p.pdf"), outcome.pdf);
    EXPECT_NE(kpdftest::Run("pdfinfo " + kpdftest::Quote(folder.Path("p.pdf"))).output.find("72 x 842 pts"),
              std::string::npos);
}

TEST(ClusteredPage, GreyScanIsClustered) {
    // At 8 bits Dib adds a palette of 256 greys, so this input differs from the 24-bit ones in
    // layout as well as colour.
    const Outcome outcome = MakePage(WRITER_BESIDE_FIXTURE, Config(""), Dib(64, 48, 8));
    EXPECT_EQ(outcome.result, PDF_OK);
    EXPECT_EQ(kpdftest::CheckPdfBytes(outcome.pdf), "");
}

TEST(ClusteredPage, FailuresFollowTheTable) {
    const std::tuple<std::string, int, std::string> cases[] = {
        {Config(", \"sensitivity\": 99"), PDF_ERR_COLOUR_CLUSTER, "fixture failure"},
        {Config(", \"sensitivity\": 98"), PDF_ERR_COLOUR_CLUSTER, "fixture failure"},
        {Config(", \"bwCompression\": 2"), PDF_ERR_IMAGE_LOAD, ""},
        {Config(", \"backgroundCompression\": 2"), PDF_ERR_IMAGE_LOAD, ""},
    };
    for (const auto& [config, result, text] : cases) {
        const Outcome outcome = MakePage(WRITER_BESIDE_FIXTURE, config, Dib(64, 48, 24));
        EXPECT_EQ(outcome.result, result) << config;
        // Only the compressor's own failures leave a text; the two rejected compression settings
        // give a different code and no text.
        EXPECT_EQ(outcome.clusterError, text) << config;
        EXPECT_EQ(kpdftest::CheckPdfStructureBytes(outcome.pdf), "")
            << config; // the failed page is not in it
    }
}
