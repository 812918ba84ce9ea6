// Exports of annotations.
#include "annotations/AnnotationFont.h"
#include "annotations/AnnotationReader.h"
#include "base/HostLog.h"
#include "base/JsonText.h"
#include "content/PDFPage.h"
#include "interface/ExportGuard.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

using namespace kestrel;

namespace {

// Reads the elements of "annot" in order, then attaches what was written to the page. Text that
// does not parse is logged but still gives PDF_OK, and so does an "annot" that is not an array;
// only JSON that parses to something other than an object gives PDF_ERR_INVALID_ARGUMENT. A null
// text is parsed as an empty one.
int AddAnnotations(WriterInstance& writer, PDFPage& page, const char* annotationJson) {
    std::string error;
    const auto parsed = json::Parse(annotationJson ? annotationJson : "", error);
    if (!parsed) {
        HostLog::Write("AddAnnotationToPage: nothing added, the annotation JSON does not parse: %s\n",
                       error.c_str());
        return PDF_OK;
    }
    if (!parsed->isObject())
        return PDF_ERR_INVALID_ARGUMENT;
    const Json::Value& annotations = json::Member(*parsed, "annot");
    if (!annotations.isArray())
        return PDF_OK;
    AnnotationReadContext context;
    context.pdfVersion = writer.Settings().pdfVersion;
    context.pdfOutputType = writer.Settings().pdfOutputType;
    context.findFont = AnnotationFontFinder(writer.UsedFonts());
    context.pageUserUnit = page.UserUnit();
    // The context is moved into the reader, so all its fields have to be set before this line.
    AnnotationReader reader(writer.Engine()->Document(), page, std::move(context), annotations);
    // Each element's own result stays inside: a failed annotation does not stop the others.
    for (Json::ArrayIndex i = 0; i < annotations.size(); ++i)
        reader.ReadAnnotation(i);
    // The page gets its references only after every element has been tried, from the reader's own
    // list of written objects.
    for (ObjectId id : reader.WrittenObjects())
        page.AddAnnotationReference(id);
    return PDF_OK;
}

} // namespace

extern "C" {

int AddAnnotationToPage(PdfWriter* handle, PdfPage* page, const char* annotationJson) {
    if (!Writer(handle))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        WriterInstance* writer = Writer(handle);
        // The page must belong to this same writer; a live page of another writer is refused here.
        if (!writer->Engine() || !Page(handle, page))
            return PDF_ERR_INVALID_ARGUMENT;
        return AddAnnotations(*writer, *Page(handle, page), annotationJson);
    });
}

int AddAnnotationForNextPage(PdfWriter* handle) {
    return Writer(handle) ? PDF_OK : PDF_ERR_INVALID_ARGUMENT;
}

} // extern "C"
