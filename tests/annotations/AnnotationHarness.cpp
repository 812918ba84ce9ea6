/*
 * Writes small PDF files with annotations and gives tests several views of the result: the call's
 * return value, the raw bytes, the objects as parsed by QpdfObjects, and the JSON the reader
 * returns. WriteAnnotatedPage fills an AnnotatedPage, whose methods then work on its bytes, path
 * and objects, so they need a page that came from there.
 */
#include "AnnotationHarness.h"

#include "../api/WriterHarness.h"
#include "PdfCheck.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <kestrelpdf/kestrelpdf.h>

AnnotatedPage WriteAnnotatedPage(const std::string& annotationJson, const char* config,
                                 const std::string& pathJson) {
    AnnotatedPage page;
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config, RecordHostMessage, &code);
    // EXPECT is used here because the fatal ASSERT forms need a function returning void.
    EXPECT_NE(writer, nullptr);
    PdfPage* handle = AddPdfPage(writer, 400, 400);
    if (!pathJson.empty()) {
        EXPECT_EQ(AddPathToPage(writer, handle, pathJson.c_str()), PDF_OK);
    }
    // Stored without a check, so that tests can expect failures too.
    page.result = AddAnnotationToPage(writer, handle, annotationJson.c_str());
    EndWritePdfPage(writer, handle);
    page.bytes = FinishInMemory(writer);
    ReleasePdf(writer);
    // The page owns the folder because Appearance reads the file again later.
    page.folder = std::make_unique<kpdftest::TempFolder>();
    page.path = page.folder->Path("annotated.pdf");
    kpdftest::WriteFile(page.path, page.bytes);
    EXPECT_EQ(kpdftest::CheckPdf(page.path), "") << annotationJson;
    page.objects = std::make_unique<QpdfObjects>(page.bytes);
    return page;
}

std::string OneAnnotation(const std::string& element) {
    return "{\"annot\": [" + element + "]}";
}

int ObjectNumber(const std::string& reference) {
    // stoi stops at the first space, so "12 0 R" gives 12; text without a leading number throws.
    return std::stoi(reference);
}

std::vector<std::string> AnnotatedPage::Annots() const {
    std::vector<std::string> references;
    const Json::Value& pages = objects->Object(objects->Root()["/Pages"].asString());
    const Json::Value& first = objects->Object(pages["/Kids"][0].asString());
    for (const Json::Value& annot : first["/Annots"])
        references.push_back(annot.asString());
    return references;
}

const Json::Value& AnnotatedPage::Annot(size_t index) const {
    // Returned for an index out of range; being static, it outlives the call.
    static const Json::Value none;
    const auto references = Annots();
    return index < references.size() ? objects->Object(references[index]) : none;
}

std::string AnnotatedPage::Appearance(size_t index) const {
    const Json::Value& form = Annot(index)["/AP"]["/N"];
    if (!form.isString())
        return "<no appearance>";
    return kpdftest::StreamData(path, ObjectNumber(form.asString()));
}

std::string AnnotatedPage::RawObject(const std::string& reference) const {
    const std::string start = std::to_string(ObjectNumber(reference)) + " 0 obj";
    // The newline keeps "2 0 obj" from matching inside "12 0 obj".
    const size_t from = bytes.find("\n" + start);
    if (from == std::string::npos)
        return {};
    return bytes.substr(from + 1, bytes.find("endobj", from) - from - 1);
}

namespace {
void CollectJson(void* userData, const char* json) {
    *static_cast<std::string*>(userData) = json ? json : "";
}
} // namespace

Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return value;
}

Json::Value ReadBackAnnotations(const std::string& path, std::string* text) {
    std::string json;
    if (ReadPdfAnnot(path.c_str(), 0, 0, nullptr, CollectJson, &json) != PDF_OK)
        return Json::Value();
    if (text)
        *text = json;
    return ParseJson(json);
}
