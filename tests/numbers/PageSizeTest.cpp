/*
 * Checks which page sizes the writer accepts and how sides beyond 14400 points are written, with a
 * user unit that shrinks the media box and the drawing together. Sizes come from AddPdfPage, from
 * the pixels of an image or from the configuration. The tests finish the writer through
 * FinishedDocument, then compare the parsed objects and what pdfinfo and pdftoppm make of the
 * stored file.
 */
#include "../api/WriterHarness.h"
#include "../watermarks/WatermarkFixtures.h"
#include "FinishedDocument.h"
#include "PdfCheck.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The value pdfinfo gives for a key ("Pages", "PDF version", ...).
std::string Info(const std::string& path, const std::string& key) {
    const std::string info = kpdftest::Run("pdfinfo " + kpdftest::Quote(path)).output;
    // The newline in front ties the key to the start of a line, so a key on the very first line of
    // output is not found. The 2 added below skips that newline and the colon: "\nPages:   3\n"
    // gives "3".
    const size_t line = info.find("\n" + key + ":");
    if (line == std::string::npos)
        return {};
    const size_t value = info.find_first_not_of(' ', line + key.size() + 2);
    return info.substr(value, info.find('\n', value) - value);
}

// Red, green and blue of the pixel of a binary PPM.
std::string Pixel(const std::string& ppm, double xFraction, double yFraction) {
    int width = 0, height = 0, maximum = 0, headerLength = 0;
    // %n stores how many characters were read and does not count as a conversion, so a complete
    // header gives 3.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &headerLength) != 3)
        return {};
    const size_t x = static_cast<size_t>(width * xFraction), y = static_cast<size_t>(height * yFraction);
    // The 1 skips the single whitespace byte between header and pixels, which are three bytes
    // each, row by row. Fractions must stay below 1 to fall inside the image.
    return ppm.substr(static_cast<size_t>(headerLength) + 1 + (y * width + x) * 3, 3);
}

} // namespace

TEST(PageSizes, SidesThatAreNotPositiveWritableNumbersGiveNoPage) {
    PdfWriter* writer = NewWriter();
    // NaN fails ordered comparisons, so a test for side <= 0 alone would let it through; -0.0
    // equals zero and is refused with it.
    const std::pair<double, double> refused[] = {
        {kNaN, 100}, {100, kNaN}, {kInfinity, 100}, {100, -kInfinity}, {0, 100},        {100, 0},
        {-5, 100},   {100, -0.0}, {1e308, 100},     {100, -1e308},     {16777217, 100}, {100, 1e20}};
    for (const auto& [width, height] : refused) {
        PdfPage* page = AddPdfPage(writer, width, height);
        EXPECT_EQ(page, nullptr) << width << " x " << height;
        // The null page from the refused call is passed on deliberately: drawing on it must give
        // an error, and ending it must return normally.
        EXPECT_EQ(AddPathToPage(writer, page, "{}"), PDF_ERR_INVALID_ARGUMENT);
        EndWritePdfPage(writer, page);
    }
    const std::pair<double, double> accepted[] = {{0.5, 1}, {14400, 14400}, {16777216, 3}};
    for (const auto& [width, height] : accepted) {
        PdfPage* page = AddPdfPage(writer, width, height);
        ASSERT_NE(page, nullptr) << width << " x " << height;
        EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    }
    const FinishedDocument file(writer);
    EXPECT_EQ(kpdftest::CheckPdf(file.path), "");
    // Three accepted sizes give three pages; the twelve refused ones leave no trace in the page
    // count.
    EXPECT_EQ(Info(file.path, "Pages"), "3");
}

// 65387 points need a user unit of 5: the page is written 13077.4 units wide and everything drawn on it,
// given in points, is scaled down with it.
TEST(PageSizes, APageBeyondTheLimitHasAUserUnitAndIsDrawnOnInPoints) {
    PdfWriter* writer = NewWriter();
    // 65387 / 14400 is about 4.54, and the next whole number is 5. The height is divided by the
    // same unit although it is within the limit: 1915 / 5 = 383.
    PdfPage* page = AddPdfPage(writer, 65387, 1915);
    ASSERT_NE(page, nullptr);
    const char* rightHalf =
        R"({"segments": [[32693.5, 0, 2, false], [65387, 0, 0, false], [65387, 1915, 0, false],
        [32693.5, 1915, 0, true]], "fillType": 2, "isStroke": false})";
    EXPECT_EQ(AddPathToPage(writer, page, rightHalf), PDF_OK);
    const char* square = R"({"annot": [{"type": "Square", "rectangle": [100, 100, 600, 600],
        "border": [0, 0, 10, [10, 5]], "borderStyle": {"width": 5, "dash": [20, 10]}}]})";
    EXPECT_EQ(AddAnnotationToPage(writer, page, square), PDF_OK);
    EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    const FinishedDocument file(writer);
    EXPECT_EQ(kpdftest::CheckPdf(file.path), "");

    const Json::Value& written = file.FirstPage();
    EXPECT_EQ(written["/UserUnit"].asDouble(), 5);
    EXPECT_EQ(FinishedDocument::Numbers(written["/MediaBox"]), (std::vector<double>{0, 0, 13077.4, 383}));
    // /UserUnit came with PDF 1.6, so the catalog has to raise the version to that.
    EXPECT_EQ(file.objects->Root()["/Version"].asString(), "/1.6");
    EXPECT_EQ(Info(file.path, "PDF version"), "1.6");
    EXPECT_EQ(Info(file.path, "Page size"), "13077.4 x 383 pts");

    const auto contents = file.objects->PageContents(file.path);
    ASSERT_EQ(contents.size(), 1u);
    // The scale is 1 / 5, set once at the start, which is why the path after it still has its
    // coordinates in points. The two Q at the end close the inner and the outer q.
    const std::string start = "q\r\n0.2 0 0 0.2 0 0 cm\r\nq\r\n32693.5 0 m\r\n";
    EXPECT_EQ(contents[0].substr(0, start.size()), start);
    EXPECT_EQ(contents[0].substr(contents[0].size() - 6), "Q\r\nQ\r\n");
    const Json::Value& annotation = file.objects->Object(written["/Annots"][0].asString());
    // Annotations lie outside the content stream and its matrix, so their numbers are divided one
    // by one: 100 / 5 = 20 and 600 / 5 = 120, dashes 20 and 10 become 4 and 2, widths 5 and 10
    // become 1 and 2.
    EXPECT_EQ(FinishedDocument::Numbers(annotation["/Rect"]), (std::vector<double>{20, 20, 120, 120}));
    EXPECT_EQ(FinishedDocument::Numbers(annotation["/BS"]["/D"]), (std::vector<double>{4, 2}));
    EXPECT_EQ(annotation["/BS"]["/W"].asDouble(), 1);
    EXPECT_EQ(annotation["/Border"][2].asDouble(), 2);

    // Two dots per inch keep the picture of this huge page small, and -singlefile leaves the page
    // number out of the name, giving page.ppm.
    kpdftest::Run("pdftoppm -r 2 -singlefile " + kpdftest::Quote(file.path) + " " +
                  kpdftest::Quote(file.folder.Path("page")));
    const std::string ppm = kpdftest::ReadFile(file.folder.Path("page.ppm"));
    EXPECT_EQ(Pixel(ppm, 0.25, 0.5), "\xFF\xFF\xFF");
    // A literal of zero bytes would end at its first one and compare as empty, so the black pixel
    // is built with a length.
    EXPECT_EQ(Pixel(ppm, 0.75, 0.5), std::string(3, '\0'));
}

// The page of an image follows its pixels and resolution, or the writer's fixed page size.
TEST(PageSizes, ImagePagesBeyondTheLimitHaveAUserUnit) {
    struct Case {
        const char* config;
        int width, height; // pixels at 72 dpi
        double unit;
        std::vector<double> mediaBox;
        const char* version; // of the catalog
    };
    // At 72 dpi a pixel is a point, so 16000 pixels exceed 14400 and a unit of 2 gives 8000.
    // Exactly 14400 is still within the limit and gets no unit. With version 17 configured the
    // catalog needs no version of its own.
    const Case cases[] = {
        {"{}", 16000, 2, 2, {0, 0, 8000, 1}, "/1.6"},
        {R"({"pageType": 1, "pageWidth": 20000, "pageHeight": 100})", 20, 1, 2, {0, 0, 10000, 50}, "/1.6"},
        {R"({"version": 17})", 16000, 2, 2, {0, 0, 8000, 1}, ""},
        {"{}", 14400, 2, 1, {0, 0, 14400, 2}, ""},
    };
    for (const Case& item : cases) {
        PdfWriter* writer = NewWriter(item.config);
        EXPECT_EQ(AddImagePages(writer, {WhiteDib(item.width, item.height)}), PDF_OK);
        const FinishedDocument file(writer);
        EXPECT_EQ(kpdftest::CheckPdf(file.path), "") << item.config;
        const Json::Value& page = file.FirstPage();
        // A page without the key has a user unit of 1 by default, which is what the last case
        // expects.
        EXPECT_EQ(page.get("/UserUnit", 1).asDouble(), item.unit) << item.config;
        EXPECT_EQ(FinishedDocument::Numbers(page["/MediaBox"]), item.mediaBox) << item.config;
        EXPECT_EQ(file.objects->Root()["/Version"].asString(), item.version) << item.config;
    }
}
