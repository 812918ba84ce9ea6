// Archival output of every feature, at every level, against the PDF/A rules.
#include "ArchivalDocuments.h"

#include "PdfCheck.h"
#include "TempFolder.h"
#include "WriterHarness.h"

#include <gtest/gtest.h>

using namespace archivaltest;

namespace {

class EveryFeature : public testing::TestWithParam<int> {};

// Two separate checks must both stay silent: the general PDF check, which returns an empty string
// when it has no complaint, and the PDF/A rule checker, which must exit with 0 and print nothing.
TEST_P(EveryFeature, MeetsTheRulesOfItsClaim) {
    const std::string pdf = EveryFeatureDocument(GetParam());
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(kpdftest::CheckPdfBytes(pdf), "");
    const Verdict verdict = CheckArchival(pdf);
    EXPECT_EQ(verdict.exitCode, 0) << verdict.output;
    EXPECT_EQ(verdict.output, "");
}

// Types 1 and 2 are PDF/A-1, types 3 and 4 are PDF/A-2; the odd ones ask for level A, which is why
// only 1 and 3 run in the tagged tests below.
INSTANTIATE_TEST_SUITE_P(OutputTypes, EveryFeature, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& type) {
                             return "pdfOutputType" + std::to_string(type.param);
                         });

} // namespace

namespace {

class TaggedLevel : public testing::TestWithParam<int> {};

// poppler reads the structure back: each text is a paragraph holding that text.
TEST_P(TaggedLevel, PopplerReadsEachTextAsAParagraph) {
    const std::string pdf = EveryFeatureDocument(GetParam());
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("tagged.pdf"), pdf);
    const std::string path = kpdftest::Quote(folder.Path("tagged.pdf"));
    // The spaces copy the column layout of pdfinfo, so a change in that layout fails here too.
    EXPECT_NE(kpdftest::Run("pdfinfo " + path).output.find("Tagged:          yes"), std::string::npos);
    const std::string structure = kpdftest::Run("pdfinfo -struct-text " + path).output;
    // rfind with position 0 can match only at the very start, so Document must be the root
    // element.
    EXPECT_EQ(structure.rfind("Document\n", 0), 0u) << structure;
    for (const char* text : {"TrueType: Grüße, déjà vu", "CJK: 日本語", "Type 1: Grüße, déjà vu"})
        EXPECT_NE(structure.find(std::string("  P (block)\n    \"") + text + "\""), std::string::npos)
            << text << "\n"
            << structure;
    EXPECT_NE(structure.find("  Figure\n"), std::string::npos);
    // Annotations are elements whose content is the annotation object.
    EXPECT_NE(structure.find("\n    Object "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LevelA, TaggedLevel, testing::Values(1, 3));

TEST(Language, TheConfigurationNamesItAndArchivalOutputHasADefault) {
    // Archival output falls back to en-US, a configured language wins over that, and without
    // either the file must have no /Lang at all.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"pdfOutputType\": 4}", "/Lang (en-US)"},
        {"{\"pdfOutputType\": 2, \"language\": \"de-DE\"}", "/Lang (de-DE)"},
        {"{\"language\": \"fr\"}", "/Lang (fr)"},
        {"{}", ""},
    };
    for (const auto& [config, lang] : cases) {
        const std::string pdf = WriteBlankPages(config.c_str(), 1);
        if (lang.empty())
            EXPECT_EQ(pdf.find("/Lang"), std::string::npos) << config;
        else
            EXPECT_NE(pdf.find(lang), std::string::npos) << config;
    }
    // A malformed language tag is refused when the writer is created, so no writer exists and
    // there is nothing to release.
    for (const char* refused :
         {"{\"language\": \"en US\"}", "{\"language\": \"\"}", "{\"language\": \"1en\"}"}) {
        int result = -1;
        EXPECT_EQ(PDFInitFromJsonString(refused, nullptr, &result), nullptr) << refused;
        EXPECT_EQ(result, PDF_ERR_INVALID_ARGUMENT) << refused;
    }
}

} // namespace
