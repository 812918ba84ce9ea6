// Image pages made by the page-making exports: geometry, the compression choice and lossless round trips.
#include "ImageFixtures.h"
#include "ImageWriting.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include "../api/WriterHarness.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

std::string Dib(const DibSpec& spec) {
    return AsString(MakeDib(spec));
}

// Gives an empty string for a PDF without pages, so the caller's comparison fails cleanly instead
// of indexing an empty list.
std::string FirstContent(const Written& written) {
    const auto contents = QpdfObjects(written.bytes).PageContents(written.path);
    return contents.empty() ? std::string() : contents[0];
}

} // namespace

// 2480 pixels at 300 dpi are 595.2 points and 3508 are 841.92, so the page comes out at 595 x 842
// whole points.
TEST(ImagePages, AnA4ScanAt300DpiMakesAnA4Page) {
    kpdftest::TempFolder folder;
    const Written written = MakePages(folder.Root(), "{}", {Dib(TextLikeBilevel(2480, 3508))});
    ASSERT_EQ(written.result, PDF_OK);
    EXPECT_NE(written.bytes.find("/MediaBox [ 0 0 595 842 ]"), std::string::npos);
    // An image is painted into the unit square, so the matrix has to scale it to the full page in
    // points. The comparison is exact, down to the line ends.
    EXPECT_EQ(FirstContent(written), "q\r\n595 0 0 842 0 0 cm\r\n/Im1 Do\r\nQ\r\n");
    const auto list = ImageList(written.path);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0][3], "2480");
    EXPECT_EQ(list[0][4], "3508");
    EXPECT_EQ(list[0][8], "jbig2");
}

// The square is 240 points wide at its own 300 dpi but is enlarged to 595, the shorter side of the
// page. The 842 - 595 = 247 points left over are split in two and written as 123: below the image
// for page type 2, to its left for page type 3.
TEST(ImagePages, FixedPagesFitTheImageAndCentreIt) {
    kpdftest::TempFolder folder;
    const std::string square = Dib(TextLikeBilevel(1000, 1000));
    EXPECT_EQ(FirstContent(MakePages(folder.Root(), "{\"pageType\": 2}", {square})),
              "q\r\n595 0 0 595 0 123 cm\r\n/Im1 Do\r\nQ\r\n");
    EXPECT_EQ(FirstContent(MakePages(folder.Root(), "{\"pageType\": 3}", {square})),
              "q\r\n595 0 0 595 123 0 cm\r\n/Im1 Do\r\nQ\r\n");
}

TEST(ImagePages, ResolutionDecidesThePageSize) {
    struct Case {
        uint32_t pelsPerMetre;
        const char* mediaBox;
    };
    // 720 x 360 pixels: 72 dpi gives 720 x 360 points, 25 dpi is taken as 96, none as 300.
    const Case cases[] = {{2835, "[ 0 0 720 360 ]"},
                          {2834, "[ 0 0 720 360 ]"},
                          {1000, "[ 0 0 540 270 ]"},
                          {0, "[ 0 0 173 86 ]"},
                          {11811, "[ 0 0 173 86 ]"}};
    kpdftest::TempFolder folder;
    for (const Case& c : cases) {
        DibSpec spec = TextLikeBilevel(720, 360);
        spec.pelsPerMetre = c.pelsPerMetre;
        const Written written = MakePages(folder.Root(), "{}", {Dib(spec)});
        EXPECT_NE(written.bytes.find(std::string("/MediaBox ") + c.mediaBox), std::string::npos)
            << c.pelsPerMetre;
    }
}

TEST(ImagePages, TheCompressionChoiceFollowsDepthCodeAndVersion) {
    // The first three fields are the input; encoding, colour and bpc are compared with columns of
    // the pdfimages list, and filter is searched for in the file's bytes.
    struct Case {
        DibSpec spec;
        int code;
        const char* config;
        const char* encoding; // pdfimages -list "enc"
        const char* colour;   // pdfimages -list "color"
        const char* bpc;
        const char* filter;
    };
    const DibSpec bilevel = TextLikeBilevel(64, 48);
    const DibSpec palette4 = PalettePicture(64, 48, 4, false);
    const DibSpec grey8 = PalettePicture(64, 48, 8, true);
    const DibSpec palette8 = PalettePicture(64, 48, 8, false);
    const DibSpec rgb = ColourPhoto(64, 48);
    // The same picture with a fourth byte per pixel, which must not show up as an extra component:
    // the expected result is that of the 24-bit one.
    const DibSpec rgbx = ColourPhoto(64, 48, 32);
    // With code 0 the picture decides: bilevel gets JBIG2, colour palettes a lossless filter, grey
    // and full colour JPEG. A code that suits neither the picture nor the version falls back:
    // JBIG2 to CCITT at version 13, and JPEG 2000 to JPEG at 14. Codes with no meaning for a
    // colour picture, such as -1, 1, 2 and 9, also end as JPEG.
    const Case cases[] = {
        {bilevel, 0, "{}", "jbig2", "gray", "1", "/JBIG2Decode"},
        {bilevel, 0, "{\"version\": 13}", "ccitt", "gray", "1", "/CCITTFaxDecode"},
        {bilevel, 2, "{}", "ccitt", "gray", "1", "/CCITTFaxDecode"},
        {bilevel, 6, "{}", "jbig2", "gray", "1", "/JBIG2Decode"},
        {bilevel, 7, "{\"version\": 14}", "jbig2", "gray", "1", "/JBIG2Decode"},
        {bilevel, 7, "{\"version\": 13}", "ccitt", "gray", "1", "/CCITTFaxDecode"},
        {bilevel, 3, "{}", "image", "gray", "1", "/LZWDecode"},
        {palette4, 0, "{}", "image", "index", "4", "/LZWDecode"},
        {grey8, 0, "{}", "jpeg", "gray", "8", "/DCTDecode"},
        {grey8, 7, "{}", "jpeg", "gray", "8", "/DCTDecode"},
        {palette8, 0, "{}", "image", "index", "8", "/LZWDecode"},
        {palette8, 0, "{\"pdfOutputType\": 2}", "image", "index", "8", "/FlateDecode"},
        {palette8, 5, "{}", "image", "index", "8", "/LZWDecode"},
        {palette8, 8, "{}", "image", "index", "8", "/FlateDecode"},
        // No part of PDF/A allows LZW: palettes of every depth, and LZW asked for, get Flate.
        {palette4, 0, "{\"pdfOutputType\": 2}", "image", "index", "4", "/FlateDecode"},
        {palette4, 0, "{\"pdfOutputType\": 4}", "image", "index", "4", "/FlateDecode"},
        {PalettePicture(64, 48, 1, false), 3, "{\"pdfOutputType\": 1}", "image", "index", "1",
         "/FlateDecode"},
        {palette8, 3, "{\"pdfOutputType\": 3}", "image", "index", "8", "/FlateDecode"},
        {rgb, 3, "{\"pdfOutputType\": 2}", "image", "rgb", "8", "/FlateDecode"},
        {bilevel, 3, "{\"pdfOutputType\": 2}", "image", "gray", "1", "/FlateDecode"},
        {rgb, 0, "{}", "jpeg", "rgb", "8", "/DCTDecode"},
        {rgb, 2, "{}", "jpeg", "rgb", "8", "/DCTDecode"},
        {rgb, 6, "{}", "jpx", "rgb", "8", "/JPXDecode"},
        {rgb, 6, "{\"version\": 14}", "jpeg", "rgb", "8", "/DCTDecode"},
        {rgb, 3, "{}", "image", "rgb", "8", "/LZWDecode"},
        {rgb, 8, "{}", "image", "rgb", "8", "/FlateDecode"},
        {rgb, 9, "{}", "jpeg", "rgb", "8", "/DCTDecode"},
        {rgb, -1, "{}", "jpeg", "rgb", "8", "/DCTDecode"},
        {rgb, 1, "{}", "jpeg", "rgb", "8", "/DCTDecode"},
        {rgbx, 0, "{}", "jpeg", "rgb", "8", "/DCTDecode"},
    };
    kpdftest::TempFolder folder;
    for (const Case& c : cases) {
        const std::string label = std::string(c.config) + " bits " + std::to_string(c.spec.bits) + " code " +
                                  std::to_string(c.code);
        const Written written = PlaceImage(
            folder.Root(), c.config, "{\"imageWidth\": 64, \"imageHeight\": 48}", Dib(c.spec), c.code, false);
        // Stops at the first failed write, because the list of a file that wasn't made would say
        // nothing about the encoding.
        ASSERT_EQ(written.result, PDF_OK) << label;
        const auto list = ImageList(written.path);
        ASSERT_EQ(list.size(), 1u) << label;
        EXPECT_EQ(list[0][8], c.encoding) << label;
        EXPECT_EQ(list[0][5], c.colour) << label;
        EXPECT_EQ(list[0][7], c.bpc) << label;
        // pdfimages reports both LZW and Flate as "image", so the filter name in the file is what
        // tells them apart.
        EXPECT_NE(written.bytes.find(c.filter), std::string::npos) << label;
        // For the PDF/A settings it isn't enough that the expected filter is present: LZW must not
        // occur anywhere in the file.
        if (std::string(c.config).find("pdfOutputType") != std::string::npos) {
            EXPECT_EQ(written.bytes.find("/LZWDecode"), std::string::npos) << label;
        }
    }
}

TEST(ImagePages, LosslessEncodingsGiveBackTheExactPixels) {
    // Here code 8 is a marker of this test and isn't passed on as a compression number; the loop
    // translates it.
    struct Case {
        DibSpec spec;
        int code;
    };
    // Covers each depth the fixtures produce, from 1 to 32 bits, so that packed indexes, grey
    // tables and the unused fourth byte all go through a lossless filter.
    const Case cases[] = {
        {TextLikeBilevel(200, 100), 7},
        {TextLikeBilevel(200, 100), 2},
        {TextLikeBilevel(200, 100), 3},
        {PalettePicture(200, 100, 4, false), 3},
        {PalettePicture(200, 100, 8, false), 8},
        {PalettePicture(200, 100, 8, true), 3},
        {ColourPhoto(200, 100), 3},
        {ColourPhoto(200, 100), 8},
        {ColourPhoto(200, 100, 32), 8},
    };
    kpdftest::TempFolder folder;
    for (const Case& c : cases) {
        const std::string label = "bits " + std::to_string(c.spec.bits) + " code " + std::to_string(c.code);
        // Code 8 becomes compression 3 with pdfOutputType 2, the combination that yields Flate
        // instead of LZW. The other codes go in as they are: code 2 gives {"compression": 2}.
        const std::string config = "{\"compression\": " + std::to_string(c.code == 8 ? 3 : c.code) +
                                   (c.code == 8 ? ", \"pdfOutputType\": 2}" : "}");
        const Written written = MakePages(folder.Root(), config.c_str(), {Dib(c.spec)});
        ASSERT_EQ(written.result, PDF_OK) << label;
        const Pixels expected = PicturedBy(c.spec);
        const auto images = ExtractImages(written.path);
        ASSERT_EQ(images.size(), 1u) << label;
        // Bilevel and grey images are extracted with one channel while the expected picture has
        // three, hence AsRgb.
        EXPECT_EQ(AsRgb(images[0]).data, expected.data) << label << " (pdfimages)";
        // 200 x 100 pixels at 300 dpi are 48 x 24 points: MuPDF at 300 dpi paints them one to one.
        const Pixels rendered = RenderPage(written.path, 300);
        // Psnr gives 0 for differing sizes, so checking the width first shows whether a failure is
        // one of geometry or of colour.
        ASSERT_EQ(rendered.width, 200) << label;
        // A renderer may round colours on the way, so this check asks for closeness: 40 dB is a
        // mean square error of about 6.5.
        EXPECT_GT(Psnr(rendered, expected), 40) << label << " (mutool draw)";
    }
}

// 250 x 700 pixels at 300 dpi are 60 x 168 points; 700 rows are coded as JPEG stripes joined by restart
// markers: poppler and MuPDF both read them.
TEST(ImagePages, LossyEncodingsStayCloseToThePicture) {
    kpdftest::TempFolder folder;
    const DibSpec photo = ColourPhoto(250, 700);
    // For a colour picture 5 is JPEG and 6 is JPEG 2000.
    for (int code : {5, 6}) {
        const std::string config = "{\"compression\": " + std::to_string(code) + ", \"quality\": 90}";
        const Written written = MakePages(folder.Root(), config.c_str(), {Dib(photo)});
        ASSERT_EQ(written.result, PDF_OK);
        const auto images = ExtractImages(written.path);
        ASSERT_EQ(images.size(), 1u);
        // 30 dB allows a mean square error of about 65, room for the loss at quality 90 but not
        // for stripes that are shifted or missing.
        EXPECT_GT(Psnr(images[0], PicturedBy(photo)), 30) << code << " (pdfimages)";
        const Pixels rendered = RenderPage(written.path, 300);
        ASSERT_EQ(rendered.width, 250) << code;
        ASSERT_EQ(rendered.height, 700) << code;
        EXPECT_GT(Psnr(rendered, PicturedBy(photo)), 30) << code << " (mutool draw)";
    }
}

// The TIFF holds two images, 13 and 12 pixels wide, and the JPEG adds a third. The different
// widths show that the order within the file is kept.
TEST(ImagePages, EveryImageOfAMultiImageFileBecomesAPageInOrder) {
    kpdftest::TempFolder folder;
    const Written tiff =
        MakePages(folder.Root(), "{}",
                  {SeedFile("image_tiff/g4-lzw.tif"), SeedFile("image_jpeg/baseline.jpg")}, Source::File);
    ASSERT_EQ(tiff.result, PDF_OK);
    const auto list = ImageList(tiff.path);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0][3], "13");
    EXPECT_EQ(list[1][3], "12");
    EXPECT_EQ(list[0][0], "1");
    // The third image lies on page 3, so the images weren't gathered on one page per file.
    EXPECT_EQ(list[2][0], "3");
    // Source::Stream takes the bytes of the file, where Source::File above takes its path. The two
    // images of the GIF become two pages.
    const Written gif = MakePages(folder.Root(), "{}",
                                  {kpdftest::ReadFile(SeedFile("image_gif/animated.gif"))}, Source::Stream);
    ASSERT_EQ(gif.result, PDF_OK);
    EXPECT_EQ(ImageList(gif.path).size(), 2u);
}

// The three calls on the first writer add 3, 0 and 1 pages, which is the total of 4 checked at the
// end.
TEST(ImagePages, TheLoopStopsWhereTheSourceSaysSo) {
    kpdftest::TempFolder folder;
    const std::string page = Dib(TextLikeBilevel(50, 50));
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString("{}", RecordHostMessage, &code);
    // Ten pages are on offer, but the source breaks off after three with the code 77, which the
    // export must hand back unchanged.
    BufferSource source{std::vector<std::string>(10, page), 3, 77};
    EXPECT_EQ(CreatePageFromImageDIB(writer, &source, 10, BufferSource::Supply), 77);
    // A count of 0 is no error and adds no page.
    EXPECT_EQ(CreatePageFromImageDIB(writer, &source, 0, BufferSource::Supply), PDF_OK);
    // One page is there and five are asked for. Running out of data ends the loop with PDF_OK and
    // keeps the page already made.
    BufferSource shortList{{page}};
    EXPECT_EQ(CreatePageFromImageDIB(writer, &shortList, 5, BufferSource::Supply), PDF_OK); // null at index 1
    // The bytes are held in a string of the test's own, so they remain usable after the writer is
    // released.
    const std::string bytes = FinishInMemory(writer);
    ReleasePdf(writer);
    kpdftest::WriteFile(folder.Path("stopped.pdf"), bytes);
    EXPECT_EQ(kpdftest::CheckPdf(folder.Path("stopped.pdf")), "");
    // Pages made before the source broke off stay in the document, although that call returned 77.
    EXPECT_EQ(ImageList(folder.Path("stopped.pdf")).size(), 4u);
    // A finished writer makes no pages.
    EXPECT_EQ(CreatePageFromImageDIB(writer = PDFInitFromJsonString("{}", nullptr, &code), &source, 1,
                                     BufferSource::Supply),
              PDF_OK);
    // Ending the file and releasing the writer are separate steps: the writer is still passed to
    // an export in between, and is released last.
    EndPdfFile(writer);
    EXPECT_EQ(CreatePageFromImageDIB(writer, &source, 1, BufferSource::Supply), PDF_ERR_INVALID_ARGUMENT);
    ReleasePdf(writer);
}

TEST(ImagePages, FilesThatCannotBeLoadedNameThemselves) {
    kpdftest::TempFolder folder;
    // The message list is shared between tests, so leftovers must go before the last entry can be
    // tied to this run.
    HostMessages().clear();
    const std::string missing = folder.Path("missing.png");
    const Written written = MakePages(folder.Root(), "{}", {missing}, Source::File);
    EXPECT_EQ(written.result, PDF_ERR_IMAGE_LOAD);
    // Calling back() on an empty list is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(HostMessages().empty());
    EXPECT_EQ(HostMessages().back(), "LoadImage Failed of file: " + missing + " ! \n");
    const Written garbage = MakePages(folder.Root(), "{}", {"not an image at all"}, Source::Stream);
    EXPECT_EQ(garbage.result, PDF_ERR_IMAGE_LOAD);
    // A stream has no name to report, so the message gives its index, counted from 0. Spaces and
    // line end are part of the expected text.
    EXPECT_EQ(HostMessages().back(), "LoadImage Failed of page: 0 ! \n");
}

TEST(ImagePages, ACompressionThatDoesNotApplyIsNamedInTheLog) {
    struct Case {
        DibSpec spec;
        int code;
        const char* config;
        const char* line; // empty: none
    };
    // Four of the requests clash with the depth, the palette or the PDF version, and one names an
    // unknown code; each line gives the reason and the code used instead. The last two rows expect
    // silence: 0 asks for nothing in particular, and 2 suits a bilevel image. The version is given
    // here as the string "1.4", where the table of compression choices uses the number 14.
    const Case cases[] = {
        {ColourPhoto(40, 30), 2, "{}",
         "Compression 2 does not apply: the image has 24 bits per pixel; compression 5 used\n"},
        {TextLikeBilevel(40, 30), 5, "{}",
         "Compression 5 does not apply: the image is bilevel; compression 7 used\n"},
        {PalettePicture(40, 30, 8, false), 5, "{}",
         "Compression 5 does not apply: the image has a colour palette; compression 3 used\n"},
        {ColourPhoto(40, 30), 6, "{\"version\": \"1.4\"}",
         "Compression 6 does not apply: PDF 1.4 is too low for it; compression 5 used\n"},
        {ColourPhoto(40, 30), 9, "{}",
         "Compression 9 does not apply: unknown compression; compression 5 used\n"},
        {ColourPhoto(40, 30), 0, "{}", ""},
        {TextLikeBilevel(40, 30), 2, "{}", ""},
    };
    kpdftest::TempFolder folder;
    for (const Case& c : cases) {
        // Cleared for each case, because the whole list is compared below and not just its last
        // entry.
        HostMessages().clear();
        const Written written = PlaceImage(
            folder.Root(), c.config, "{\"imageWidth\": 40, \"imageHeight\": 30}", Dib(c.spec), c.code, false);
        ASSERT_EQ(written.result, PDF_OK) << c.line;
        // An empty line has to become an empty list; a list holding one empty string would not
        // equal a silent log. Comparing whole lists also catches a message that is logged twice.
        const std::vector<std::string> expected =
            *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(HostMessages(), expected) << c.code;
    }
}
