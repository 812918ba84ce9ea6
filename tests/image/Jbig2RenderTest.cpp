// JBIG2 streams inside a PDF page must decode to the original bitmap in poppler and MuPDF.
#include "Jbig2Pdf.h"
#include "TestSupport.h"
#include "TextPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace kimgtest {
namespace {

// Grey samples of a binary PGM, or empty.
Bytes readPgm(const Bytes& file, int& width, int& height) {
    std::string text(file.begin(), file.end());
    std::istringstream in(text);
    std::string magic;
    int maximum = 0;
    in >> magic;
    while (in >> std::ws && in.peek() == '#')
        in.ignore(1 << 20, '\n');
    in >> width >> height >> maximum;
    if (magic != "P5" || !in)
        return {};
    const size_t start = size_t(in.tellg()) + 1;
    if (file.size() < start + size_t(width) * size_t(height))
        return {};
    return Bytes(file.begin() + long(start), file.begin() + long(start + size_t(width) * size_t(height)));
}

// Pixels that differ between a render (dark = black) and 1-bit rows (1 = black).
int differences(const Bytes& grey, int width, int height, const std::vector<Bytes>& rows) {
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool black = rows[size_t(y)][size_t(x) / 8] >> (7 - x % 8) & 1;
            count += black != (grey[size_t(y) * size_t(width) + size_t(x)] < 128);
        }
    return count;
}

// P4 rows (1 = black), or empty.
std::vector<Bytes> readPbmRows(const Bytes& file, int width, int height) {
    const size_t rowBytes = (size_t(width) + 7) / 8;
    if (file.size() < rowBytes * size_t(height) || file.size() < 2 || file[0] != 'P' || file[1] != '4')
        return {};
    const size_t start = file.size() - rowBytes * size_t(height);
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y)
        rows.emplace_back(file.begin() + long(start + size_t(y) * rowBytes),
                          file.begin() + long(start + (size_t(y) + 1) * rowBytes));
    return rows;
}

// The header of segment 3, an immediate lossless generic region of page 1; and the start of the header
// of segment 2, an immediate text region of page 1 referring to segment 1.
const uint8_t kGenericHeader[] = {0, 0, 0, 3, 39, 0, 1};
const uint8_t kTextRegionHeader[] = {0, 0, 0, 2, 6, 0x20, 1, 1};

enum class Page {
    noise,   // one generic region
    printed, // exact repeats of glyphs: symbol dictionary and text region
    scanned, // copies with rough edges: the text region refines them
};

struct RenderCase {
    const char* name;
    int width, height;
    Page page;
};

// The text region flags of the stream (0 when it has none).
int textRegionFlags(const Bytes& stream) {
    const auto header =
        std::search(stream.begin(), stream.end(), std::begin(kTextRegionHeader), std::end(kTextRegionHeader));
    const long flagsAt = long(sizeof kTextRegionHeader) + 4 + 17; // data length, then region information
    if (stream.end() - header < flagsAt + 2)
        return 0;
    return header[flagsAt] << 8 | header[flagsAt + 1];
}

class Jbig2Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Jbig2Render, PopplerAndMupdfDecodeTheOriginalBitmap) {
    if (!haveTool("pdfimages") || !haveTool("mutool"))
        GTEST_SKIP() << "poppler-utils or mupdf-tools not installed";
    const RenderCase c = GetParam();
    const int width = c.width, height = c.height;
    auto rows = c.page == Page::noise ? randomBits(width, height, 17) : textLikePage(width, height, 17);
    if (c.page == Page::scanned)
        rows = roughenEdges(rows, width, 23);
    if (c.page != Page::noise) { // noise across the top rows, left to the generic region beside the symbols
        const auto noise = randomBits(width, 40, 5);
        std::copy(noise.begin(), noise.end(), rows.begin());
    }
    for (auto& row : rows)
        row.back() &= uint8_t(0xFF << ((8 - width % 8) % 8));
    Bytes flat;
    for (const auto& row : rows)
        flat.insert(flat.end(), row.begin(), row.end());
    Collector collector;
    ASSERT_EQ(SaveBWImageToJBig2(flat.data(), width, height, int(rows[0].size()), 1, 0, 72, 72, &collector,
                                 collect),
              0);
    if (c.page != Page::noise) {
        const Bytes& stream = collector.outputs[0];
        EXPECT_EQ(stream.at(30 + 4), 0) << "a symbol dictionary follows the page information";
        EXPECT_NE(
            std::search(stream.begin(), stream.end(), std::begin(kGenericHeader), std::end(kGenericHeader)),
            stream.end())
            << "and the noise is in a generic region";
        EXPECT_EQ(textRegionFlags(stream) & 0x02, c.page == Page::scanned ? 0x02 : 0) << "refinement";
    }
    const std::string pdf = tempPath("jbig2.pdf"), poppler = tempPath("poppler"),
                      mupdf = tempPath("mupdf.pgm");
    writeFile(pdf, kimgbench::pdfWithJbig2Image(collector.outputs.at(0), width, height));

    // Poppler's own decoder, the image extracted at its own size (its page renderer resamples images).
    ASSERT_EQ(runCommand("pdfimages " + pdf + " " + poppler), 0);
    EXPECT_TRUE(readPbmRows(readFile(poppler + "-000.pbm"), width, height) == rows);
    std::remove((poppler + "-000.pbm").c_str());

    // MuPDF draws the page at one pixel per point.
    ASSERT_EQ(runCommand("mutool draw -q -r 72 -c gray -o " + mupdf + " " + pdf + " 1"), 0);
    int w = 0, h = 0;
    const Bytes grey = readPgm(readFile(mupdf), w, h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_EQ(differences(grey, w, h, rows), 0);
    std::remove(mupdf.c_str());
    std::remove(pdf.c_str());
}

INSTANTIATE_TEST_SUITE_P(Pages, Jbig2Render,
                         ::testing::Values(RenderCase{"generic", 203, 97, Page::noise},
                                           RenderCase{"symbols", 701, 430, Page::printed},
                                           RenderCase{"refined", 1237, 913, Page::scanned}),
                         [](const ::testing::TestParamInfo<RenderCase>& param) { return param.param.name; });

TEST(Jbig2TextPage, RenderedTextPageIsFarSmallerThanGroup4AndExact) {
    const kimgbench::TextPage page = kimgbench::makeTextPage();
    if (!page.rendered || !haveTool("jbig2dec"))
        GTEST_SKIP() << "Ghostscript or jbig2dec not installed";
    Collector jbig2, g4;
    ASSERT_EQ(SaveDIBToJbig2(page.dib.data(), page.dib.size(), 0, &jbig2, collect), 0);
    ASSERT_EQ(SaveDIBtoOnePageTiff(page.dib.data(), page.dib.size(), 8, 0, &g4, collect), 0);
    const size_t jbig2Size = jbig2.outputs.at(0).size(), g4Size = g4.outputs.at(0).size();
    RecordProperty("jbig2_bytes", int(jbig2Size));
    RecordProperty("g4_bytes", int(g4Size));
    EXPECT_LE(double(jbig2Size), 0.8 * double(g4Size)) << jbig2Size << " vs " << g4Size;

    const std::string in = tempPath("page.jb2"), out = tempPath("page.pbm");
    writeFile(in, jbig2.outputs[0]);
    ASSERT_EQ(runCommand("jbig2dec -e -t pbm -o " + out + " " + in), 0);
    const Bytes pbm = readFile(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    const DecodedDib dib = readDib(page.dib); // entry 0 white: DIB bit 1 is black like the PBM
    const size_t rowBytes = (size_t(dib.width) + 7) / 8;
    ASSERT_GE(pbm.size(), rowBytes * size_t(dib.height));
    const size_t start = pbm.size() - rowBytes * size_t(dib.height);
    for (int y = 0; y < dib.height; ++y)
        ASSERT_TRUE(std::equal(dib.rows[size_t(y)].begin(), dib.rows[size_t(y)].begin() + long(rowBytes),
                               pbm.begin() + long(start + size_t(y) * rowBytes)))
            << "row " << y;
}

} // namespace
} // namespace kimgtest
