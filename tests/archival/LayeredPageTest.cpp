// Layered (colour-clustered) pages in archival output: tagged as one figure, and a JPEG background in
// PDF/A-1, which has no JPEG 2000.
#include "ArchivalChecker.h"
#include "ClusteredPageHarness.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <kestrelpdf/kestrelpdf.h>

#include <gtest/gtest.h>

namespace {

class LayeredPage : public testing::TestWithParam<int> {};

// Makes one layered page from a 64 by 48 bitmap of 24 bits, checks it against the PDF and PDF/A
// rules, then looks at how its layers were stored.
TEST_P(LayeredPage, MeetsTheRulesOfItsClaim) {
    const int outputType = GetParam();
    const Outcome outcome =
        MakePage(WRITER_BESIDE_FIXTURE, Config("", ", \"pdfOutputType\": " + std::to_string(outputType)),
                 Dib(64, 48, 24));
    // Everything below reads the PDF, so a failed page ends the test here.
    ASSERT_EQ(outcome.result, PDF_OK);
    EXPECT_EQ(kpdftest::CheckPdfBytes(outcome.pdf), "");
    const archivaltest::Verdict verdict = archivaltest::CheckArchival(outcome.pdf);
    EXPECT_EQ(verdict.output, "");
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("layered.pdf"), outcome.pdf);
    const std::string images =
        kpdftest::Run("pdfimages -list " + kpdftest::Quote(folder.Path("layered.pdf"))).output;
    // Types 1 and 2 must store the background as JPEG, types 3 and 4 as JPEG 2000, which pdfimages
    // lists as jpx. The jbig2 layer is expected for every type.
    EXPECT_NE(images.find(outputType <= 2 ? "jpeg" : "jpx"), std::string::npos) << images;
    EXPECT_NE(images.find("jbig2"), std::string::npos) << images;
    // The colour is compared with a tolerance of 24, because a JPEG background does not keep exact
    // values.
    EXPECT_TRUE(Near(Pixel(outcome.pdf, 2, 40), 192, 128, 64, 24)); // the background still shows
}

INSTANTIATE_TEST_SUITE_P(OutputTypes, LayeredPage, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& type) {
                             return "pdfOutputType" + std::to_string(type.param);
                         });

} // namespace
