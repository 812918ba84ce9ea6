// Annotations that cannot be written as viewers accept them are left out, each with one line in the
// host's log saying why; the call's result stays as it was.
#include "AnnotationHarness.h"
#include "PdfCheck.h"

#include "../api/WriterHarness.h"

#include <gtest/gtest.h>
#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>

namespace {

struct SkipCase {
    const char* name;
    const char* config;
    std::string json;
    const char* logged; // part of the one line that names the element and the reason
};

std::string Annotations(const std::string& elements) {
    return "{\"annot\": [" + elements + "]}";
}

const SkipCase kCases[] = {
    {"NotJson", "{}", "{\"annot\": [", "nothing added, the annotation JSON does not parse: "},
    {"NoType", "{}", Annotations("{\"rectangle\": [1, 1, 9, 9]}"),
     "annotation 0 skipped, it has no \"type\" string"},
    {"UnknownType", "{}", Annotations("{\"type\": \"Sticker\"}"),
     "annotation 0 skipped, \"Sticker\" is no annotation subtype"},
    {"FileAttachmentWithoutFile", "{}",
     Annotations("{\"type\": \"FileAttachment\", \"rectangle\": [1, 1, 9, 9]}"),
     "annotation 0 skipped, viewers reject a FileAttachment annotation without its required entry: its file "
     "(/FS) "
     "needs \"fileName\""},
    {"MovieWithoutFile", "{}", Annotations("{\"type\": \"Movie\"}"), "needs \"movieFile\""},
    {"Sound", "{}", Annotations("{\"type\": \"Sound\"}"), "its sound (/Sound) needs sampled sound data"},
    {"WidgetWithoutFieldType", "{}", Annotations("{\"type\": \"Widget\", \"fieldType\": \"Button\"}"),
     "needs \"fieldType\" (text, checkbox, radiobutton, pushbutton, combobox, listbox or signature)"},
    {"PolygonInPdfA1", "{\"pdfOutputType\": 2}",
     Annotations("{\"type\": \"Polygon\", \"vertices\": [1, 1, 9, 9, 1, 9]}"),
     "annotation 0 skipped, PDF/A-1 does not allow Polygon annotations"},
    {"ScreenInPdfA2", "{\"pdfOutputType\": 4}", Annotations("{\"type\": \"Screen\"}"),
     "annotation 0 skipped, PDF/A-2 does not allow Screen annotations"},
};

class SkippedAnnotation : public testing::TestWithParam<SkipCase> {};

TEST_P(SkippedAnnotation, IsLeftOutWithOneLogLine) {
    const SkipCase& skip = GetParam();
    HostMessages().clear();
    // A good annotation beside the skipped one is still written.
    const std::string json = skip.json.back() == '}'
                                 ? skip.json.substr(0, skip.json.size() - 2) +
                                       ", {\"type\": \"Square\", \"rectangle\": [20, 20, 40, 40]}]}"
                                 : skip.json;
    const AnnotatedPage page = WriteAnnotatedPage(json, skip.config);
    EXPECT_EQ(page.result, PDF_OK);
    EXPECT_EQ(page.Annots().size(), skip.json == json ? 0u : 1u);
    const auto logged =
        std::count_if(HostMessages().begin(), HostMessages().end(),
                      [&](const std::string& line) { return line.find(skip.logged) != std::string::npos; });
    EXPECT_EQ(logged, 1) << testing::PrintToString(HostMessages());
}

INSTANTIATE_TEST_SUITE_P(Reasons, SkippedAnnotation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SkipCase>& skip) {
                             return std::string(skip.param.name);
                         });

// With the entries their subtypes require, poppler reads these annotations without complaint.
TEST(RequiredEntries, FileAttachmentMovieAndWidgetAreReadByPopplerWithoutComplaint) {
    const AnnotatedPage page = WriteAnnotatedPage(Annotations(
        "{\"type\": \"FileAttachment\", \"rectangle\": [10, 10, 30, 30], \"fileName\": \"notes.txt\", "
        "\"iconName\": \"Paperclip\"}, "
        "{\"type\": \"Movie\", \"rectangle\": [40, 10, 140, 90], \"movieFile\": \"clip.mov\"}, "
        "{\"type\": \"Widget\", \"rectangle\": [150, 10, 250, 30], \"fieldType\": \"Tx\", \"fieldName\": "
        "\"n\\u00e4me\"}"));
    ASSERT_EQ(page.Annots().size(), 3u);
    EXPECT_EQ(page.Annot(0)["/FS"]["/F"].asString(), "u:notes.txt");
    EXPECT_EQ(page.Annot(1)["/Movie"]["/F"]["/UF"].asString(), "u:clip.mov");
    EXPECT_EQ(page.Annot(2)["/FT"].asString(), "/Tx");
    EXPECT_NE(page.RawObject(page.Annots()[2]).find("/T (n\\344me)"), std::string::npos);
    const auto rendered = kpdftest::Run("pdftoppm -r 20 -png " + kpdftest::Quote(page.path) + " " +
                                        kpdftest::Quote(page.folder->Path("page")));
    EXPECT_EQ(rendered.exitCode, 0);
    EXPECT_EQ(rendered.output, "");
}

} // namespace
