// The rule checker itself: each rule it holds the writer to is broken in a file that keeps every rule, and
// the checker must name the clause.
#include "ArchivalDocuments.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>

using namespace archivaltest;

namespace {

// Builds the document of an output type on first use and keeps it, since the twenty breakages
// share just four documents. Map entries do not move, so the reference stays valid when another
// type is added.
const std::string& GoodDocument(int outputType) {
    static std::map<int, std::string> documents;
    auto found = documents.find(outputType);
    if (found == documents.end())
        found = documents.emplace(outputType, EveryFeatureDocument(outputType)).first;
    return found->second;
}

// One way to spoil a good document. The mutation is a name the mutator script understands, and
// outputType picks the document it is applied to, and with it the part of ISO 19005 whose clause
// is expected.
struct Breakage {
    int outputType;
    const char* mutation;
    const char* finding; // the start of the line the checker must print
};

// A finding is as long as it needs to be: some stop at "page" so that any page matches, while
// "page 3" and "page 4" depend on the page order of EveryFeatureDocument. The same mutation may
// appear for two types, as notdef does, because each part has its own clause for it.
const Breakage kBreakages[] = {
    {2, "soft-mask", "ISO 19005-1 6.4: image"},
    {2, "opacity", "ISO 19005-1 6.4: an ExtGState with /CA 0.5"},
    {4, "lzw", "ISO 19005-2 6.1.7.2: an LZWDecode stream"},
    {2, "jpx", "ISO 19005-1 6.1.10: a JPXDecode stream"},
    {2, "notdef", "ISO 19005-1 6.3.4: page"},
    {4, "notdef", "ISO 19005-2 6.2.11.8: page"},
    {4, "flags", "ISO 19005-2 6.3.2: page 4"},
    {4, "no-appearance", "ISO 19005-2 6.3.3: page 4 Square"},
    {2, "annotation-opacity", "ISO 19005-1 6.5.3:"},
    {2, "info-title", "ISO 19005-1 6.7.3: Info /Title"},
    {2, "no-cidset", "ISO 19005-1 6.3.5: CID subset"},
    {2, "no-charset", "ISO 19005-1 6.3.5: Type 1 subset"},
    {4, "widths", "ISO 19005-2 6.2.11.5: font"},
    {2, "icc-version", "ISO 19005-1 6.2.2: ICC profile version 4"},
    {4, "forbidden-annotation", "ISO 19005-2 6.3.1:"},
    {4, "utf8-string", "ISO 32000-1 7.9.2.2:"},
    {1, "no-structure", "ISO 19005-1 6.8.3.1: the catalog has no /StructTreeRoot"},
    {3, "no-lang", "ISO 19005-2 6.7.3: the catalog has no valid /Lang"},
    {3, "untagged", "ISO 19005-2 6.7.2.1: page 3: path outside tagged content"},
    {1, "figure-without-alt", "ISO 19005-1 6.8.2.1: a Figure element without /Alt"},
};

class RuleChecker : public testing::TestWithParam<Breakage> {};

TEST_P(RuleChecker, NamesTheClauseOfABrokenRule) {
    const Breakage& breakage = GetParam();
    const std::string& good = GoodDocument(breakage.outputType);
    // The unbroken document must pass first; otherwise a finding could stem from the document and
    // not from the mutation.
    ASSERT_EQ(CheckArchival(good).output, "");
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("good.pdf"), good);
    const auto mutated = kpdftest::Run("/usr/bin/python3 " + kpdftest::Quote(KPDF_ARCHIVAL_MUTATOR) + " " +
                                       kpdftest::Quote(folder.Path("good.pdf")) + " " + breakage.mutation +
                                       " " + kpdftest::Quote(folder.Path("broken.pdf")));
    // Without a successful mutation there is no broken file to judge, so the test stops here.
    ASSERT_EQ(mutated.exitCode, 0) << mutated.output;
    const Verdict verdict = CheckArchival(kpdftest::ReadFile(folder.Path("broken.pdf")));
    EXPECT_EQ(verdict.exitCode, 1) << verdict.output;
    // The newline put before both strings makes the finding match only at the start of a line, the
    // first line included. Further findings are accepted, since one mutation can break several
    // rules.
    EXPECT_NE(("\n" + verdict.output).find(std::string("\n") + breakage.finding), std::string::npos)
        << breakage.mutation << ":\n"
        << verdict.output;
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleChecker, testing::ValuesIn(kBreakages),
                         [](const testing::TestParamInfo<Breakage>& rule) {
                             // Test names may not contain hyphens, so soft-mask on type 2 becomes
                             // soft_mask_2. The type at the end keeps the two notdef cases apart.
                             std::string name = rule.param.mutation;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name + "_" + std::to_string(rule.param.outputType);
                         });

} // namespace
