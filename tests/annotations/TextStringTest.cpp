// Annotation strings are PDF text strings: readers show the characters the host gave.
#include "AnnotationHarness.h"
#include "PdfCheck.h"

#include <gtest/gtest.h>
#include <kestrelpdf/kestrelpdf.h>

namespace {

const char* const kKeys[][2] = {
    {"contents", "/Contents"}, {"title", "/T"}, {"subject", "/Subj"}, {"name", "/NM"}};

std::string Element(const std::string& value) {
    std::string element = "{\"type\": \"Text\", \"rectangle\": [10, 10, 30, 30]";
    for (const auto& key : kKeys)
        element += std::string(", \"") + key[0] + "\": \"" + value + "\"";
    return element + "}";
}

struct TextCase {
    const char* utf8;
    const char* written; // the literal string as it stands in the file
};

// Latin-1 and the few other PDFDocEncoding characters stay one byte each; anything else makes the whole
// string UTF-16BE after its byte-order mark.
const TextCase kCases[] = {
    {"plain", "(plain)"},
    {"Caf\xC3\xA9 \xE2\x82\xAC", "(Caf\\351 \\240)"},
    {"Zo\xC3\xAB \xE6\x97\xA5", "(\\376\\377\\000Z\\000o\\000\\353\\000 e\\345)"},
    {"\xF0\x9F\x98\x80", "(\\376\\377\\330=\\336\\000)"},
};

class AnnotationTextStrings : public testing::TestWithParam<TextCase> {};

TEST_P(AnnotationTextStrings, AreWrittenAsTextStringsAndReadBackAsGiven) {
    const TextCase& text = GetParam();
    const AnnotatedPage page = WriteAnnotatedPage("{\"annot\": [" + Element(text.utf8) + "]}");
    ASSERT_EQ(page.Annots().size(), 1u);
    const std::string raw = page.RawObject(page.Annots()[0]);
    for (const auto& key : kKeys)
        EXPECT_NE(raw.find(std::string(key[1]) + " " + text.written), std::string::npos) << key[1] << "\n"
                                                                                         << raw;

    std::string json;
    const Json::Value read = ReadBackAnnotations(page.path, &json)["annot"][0];
    for (const auto& key : kKeys)
        EXPECT_EQ(read[key[0]].asString(), text.utf8) << key[0] << ": " << json;

    // MuPDF's own reading of the strings, through its script runner.
    kpdftest::TempFolder folder;
    const std::string script = folder.Path("annotations.js");
    kpdftest::WriteFile(script, "var page = new PDFDocument(scriptArgs[0]).loadPage(0);\n"
                                "var annotation = page.getAnnotations()[0];\n"
                                "print(annotation.getContents());\nprint(annotation.getAuthor());\n");
    const auto shown =
        kpdftest::Run("mutool run " + kpdftest::Quote(script) + " " + kpdftest::Quote(page.path));
    EXPECT_EQ(shown.output, std::string(text.utf8) + "\n" + text.utf8 + "\n");
}

INSTANTIATE_TEST_SUITE_P(Strings, AnnotationTextStrings, testing::ValuesIn(kCases));

} // namespace
