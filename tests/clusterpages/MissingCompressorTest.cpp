// A writer with no compressor beside it. Its own test program: a process can load a library file only
// once, so the writer beside the test compressor and this one cannot share a process.
#include "ClusteredPageHarness.h"

#include "PdfCheck.h"

#include <kestrelpdf/kestrelpdf.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST(ClusteredPage, MissingCompressorGives701) {
    const Outcome outcome = MakePage(WRITER_WITHOUT_COMPRESSOR, Config(""), Dib(64, 48, 24));
    EXPECT_EQ(outcome.result, PDF_ERR_COLOUR_CLUSTER);
    EXPECT_EQ(outcome.clusterError, "ColourCluster Dll load failed");
    EXPECT_EQ(kpdftest::CheckPdfStructureBytes(outcome.pdf), ""); // a document without pages
}

TEST(ClusteredPage, BilevelScansTakeTheOrdinaryPage) {
    Messages().clear();
    const Outcome outcome = MakePage(WRITER_WITHOUT_COMPRESSOR, Config(""), Dib(64, 48, 1));
    EXPECT_EQ(outcome.result, PDF_OK);
    EXPECT_EQ(outcome.clusterError, "");
    EXPECT_NE(std::find(Messages().begin(), Messages().end(),
                        "Error code 602, change to call CreatePageFromDIBData"),
              Messages().end());
    EXPECT_EQ(kpdftest::CheckPdfBytes(outcome.pdf), "");
}
