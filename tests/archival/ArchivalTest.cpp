// Archival output of every feature, at every level, against the PDF/A rules.
#include "ArchivalDocuments.h"

#include "PdfCheck.h"

#include <gtest/gtest.h>

using namespace archivaltest;

namespace {

class EveryFeature : public testing::TestWithParam<int> {};

TEST_P(EveryFeature, MeetsTheRulesOfItsClaim) {
    const std::string pdf = EveryFeatureDocument(GetParam());
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(kpdftest::CheckPdfBytes(pdf), "");
    const Verdict verdict = CheckArchival(pdf);
    EXPECT_EQ(verdict.exitCode, 0) << verdict.output;
    EXPECT_EQ(verdict.output, "");
}

INSTANTIATE_TEST_SUITE_P(OutputTypes, EveryFeature, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& type) {
                             return "pdfOutputType" + std::to_string(type.param);
                         });

} // namespace
