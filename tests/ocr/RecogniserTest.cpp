// The recogniser against the engine's own command line on the same page: the same words in the same
// order, at the same boxes.
#include "PdfCheck.h"
#include "TempFolder.h"

#include <kestrelocr/Hocr.h>
#include <kestrelocr/Recogniser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

using kestrelocr::Bitmap;
using kestrelocr::PageText;
using kestrelocr::Recogniser;
using kpdftest::Quote;

// The test needs this file at this place on the system, and it renders the second page of it.
const char kDocument[] = "/usr/share/doc/fonts-texgyre/qhv-info.pdf"; // text in several sizes

// A binary PGM's pixels (pdftoppm writes the header on its own lines, no comments).
bool ReadPgm(const std::string& bytes, std::string& pixels, int& width, int& height) {
    std::istringstream in(bytes);
    std::string magic;
    int maximum = 0;
    // Accepts 8-bit grey alone, where a pixel is one byte; the size check at the end relies on
    // that and turns down a file that is cut short or too long.
    if (!(in >> magic >> width >> height >> maximum) || magic != "P5" || maximum != 255)
        return false;
    // Drops exactly one whitespace byte after the header. Skipping whitespace in general would
    // also swallow leading pixels whose values happen to be whitespace characters.
    in.get();
    pixels.assign(std::istreambuf_iterator<char>(in), {});
    return pixels.size() == size_t(width) * size_t(height);
}

// Flattens blocks and lines in reading order, so that two results can be compared word by word by
// index.
std::vector<kestrelocr::Word> Words(const PageText& text) {
    std::vector<kestrelocr::Word> words;
    for (const auto& block : text.blocks)
        for (const auto& line : block.lines)
            words.insert(words.end(), line.words.begin(), line.words.end());
    return words;
}

TEST(Recogniser, FindsTheWordsAndBoxesTheEngineItselfFinds) {
    kpdftest::TempFolder folder;
    const std::string stem = folder.Path("page");
    // The PNG carries the resolution to the command line; the PGM is the same pixels for the recogniser.
    ASSERT_EQ(kpdftest::Run("pdftoppm -r 300 -gray -f 2 -l 2 -singlefile -png " + Quote(kDocument) + " " +
                            Quote(stem) + " && pdftoppm -r 300 -gray -f 2 -l 2 -singlefile " +
                            Quote(kDocument) + " " + Quote(stem))
                  .exitCode,
              0);
    // The dash sends the hOCR to standard output, and the engine's messages are thrown away so
    // that they cannot mix with the markup.
    const auto hocr =
        kpdftest::Run("tesseract " + Quote(stem + ".png") + " - --psm 3 -l eng hocr 2>/dev/null");
    ASSERT_EQ(hocr.exitCode, 0) << hocr.output;
    std::vector<PageText> expected;
    std::string error;
    ASSERT_TRUE(kestrelocr::ReadHocr(hocr.output, expected, error)) << error;
    ASSERT_EQ(expected.size(), 1u);

    Bitmap bitmap;
    std::string pixels;
    ASSERT_TRUE(ReadPgm(kpdftest::ReadFile(stem + ".pgm"), pixels, bitmap.width, bitmap.height));
    // The bitmap merely points into the string, so pixels must stay alive and unchanged until the
    // last call to Recognise.
    bitmap.pixels = reinterpret_cast<const unsigned char*>(pixels.data());
    bitmap.bytesPerPixel = 1;
    // The rows of a PGM have no padding, so at one byte per pixel the stride equals the width.
    bitmap.stride = bitmap.width;
    bitmap.dpi = 300;
    // The comparison works because the default settings match the command line above, English and
    // page segmentation 3.
    auto recogniser = Recogniser::Open({}, error);
    ASSERT_TRUE(recogniser) << error;
    PageText found;
    // The engine is used for page after page: the second page gives what the first gave.
    for (int round = 0; round < 2; ++round) {
        // The same result object is filled in both rounds, so leftovers of the first would show as
        // extra words in the second.
        ASSERT_TRUE(recogniser->Recognise(bitmap, found, error)) << error;
        EXPECT_EQ(found.width, expected[0].width);
        EXPECT_EQ(found.height, expected[0].height);
        const auto want = Words(expected[0]), got = Words(found);
        // Guards against a comparison of two nearly empty results. The size check after it has to
        // stop the test, since the loop indexes both lists by the same number.
        ASSERT_GT(want.size(), 300u);
        ASSERT_EQ(got.size(), want.size()) << found.PlainText();
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text) << "word " << i;
            // An edge may differ by two pixels: 100 against 102 passes, 100 against 103 does not.
            // The text itself has to match exactly.
            EXPECT_LE(std::abs(got[i].box.left - want[i].box.left), 2) << got[i].text;
            EXPECT_LE(std::abs(got[i].box.top - want[i].box.top), 2) << got[i].text;
            EXPECT_LE(std::abs(got[i].box.right - want[i].box.right), 2) << got[i].text;
            EXPECT_LE(std::abs(got[i].box.bottom - want[i].box.bottom), 2) << got[i].text;
            EXPECT_NEAR(got[i].confidence, want[i].confidence, 1) << got[i].text;
        }
        EXPECT_EQ(found.PlainText(), expected[0].PlainText());
        ASSERT_EQ(found.blocks.size(), expected[0].blocks.size());
        const auto& line = found.blocks[0].lines[0];
        const auto& hocrLine = expected[0].blocks[0].lines[0];
        // Each baseline is taken at the left edge of its own line, because the two boxes may
        // differ slightly.
        EXPECT_NEAR(line.baseline.At(line.box.left), hocrLine.baseline.At(hocrLine.box.left), 1);
        EXPECT_NEAR(line.size, hocrLine.size, 1);
    }
}

TEST(Recogniser, RefusesWhatItCannotWorkWith) {
    std::string error;
    kestrelocr::Settings settings;
    settings.languages = "no-such-language";
    EXPECT_FALSE(Recogniser::Open(settings, error));
    EXPECT_NE(error.find("no-such-language"), std::string::npos) << error;
    // Page segmentation modes run from 0 to 13, so these are the nearest values outside. The
    // settings are made anew to drop the unknown language, and the error is cleared so that an old
    // message cannot pass for a new one.
    for (const int mode : {-1, 14}) {
        settings = kestrelocr::Settings();
        settings.pageSegmentation = mode;
        error.clear();
        EXPECT_FALSE(Recogniser::Open(settings, error)) << mode;
        EXPECT_FALSE(error.empty());
    }
    auto recogniser = Recogniser::Open({}, error);
    ASSERT_TRUE(recogniser) << error;
    const unsigned char pixels[12] = {};
    // One thing is wrong in each row: null pixels, a width of 0, four bytes per pixel, and a
    // stride of 6 where 4 pixels of 3 bytes need 12.
    const Bitmap bad[] = {{nullptr, 2, 2, 1, 2, 300},
                          {pixels, 0, 2, 1, 2, 300},
                          {pixels, 2, 2, 4, 8, 300},
                          {pixels, 4, 2, 3, 6, 300}};
    for (const Bitmap& bitmap : bad) {
        PageText text;
        // A value set beforehand shows that a failed call resets the result instead of leaving the
        // old one in place.
        text.width = 7;
        EXPECT_FALSE(recogniser->Recognise(bitmap, text, error));
        EXPECT_EQ(text.width, 0);
    }
    // A blank page has no words, and is no failure.
    const std::string blank(200 * 100, '\xff');
    PageText text;
    EXPECT_TRUE(recogniser->Recognise(
        {reinterpret_cast<const unsigned char*>(blank.data()), 200, 100, 1, 200, 300}, text, error))
        << error;
    EXPECT_TRUE(text.Empty());
}

} // namespace
