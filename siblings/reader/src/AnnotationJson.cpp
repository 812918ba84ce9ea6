/*
 * Walks the annotations of one page or a range and writes them as one JSON array. Because
 * annotations refer to each other by array index, a first walk counts them, a second records the
 * object number behind each index, and a third writes. Every walk uses the same filter and order,
 * which is what makes the indices agree with the output. MuPDF errors jump out of the walks to
 * BuildJsonText, which frees the tables and turns the error into a return code.
 */
#include "AnnotationJson.h"

#include "AnnotationTargets.h"
#include "AnnotationValueJson.h"
#include "JsonBuffer.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "ObjectPositions.h"
#include "PageAnnotations.h"
#include "PageObjects.h"
#include "ReaderCodes.h"

#include <algorithm>

namespace kpdfr {
namespace {

// Ties an output key to its PDF entry; kind selects both the type check and the form in which the
// value is written.
struct AnnotationKey {
    const char* json;
    const char* pdf;
    ValueKind kind;
};

// Every key the writer reads, with the dictionary entry it came from. A key the writer ignores
// for a subtype does no harm, so the table is not split by subtype.
constexpr AnnotationKey kKeys[] = {
    {"contents", "Contents", ValueKind::Text},
    {"name", "NM", ValueKind::Text},
    {"modifiedDate", "M", ValueKind::Text},
    {"flags", "F", ValueKind::Flags},
    {"border", "Border", ValueKind::Border},
    {"color", "C", ValueKind::Colour},
    {"title", "T", ValueKind::Text},
    {"opacity", "CA", ValueKind::Number},
    {"richText", "RC", ValueKind::Text},
    {"creationDate", "CreationDate", ValueKind::Text},
    {"subject", "Subj", ValueKind::Text},
    {"replyType", "RT", ValueKind::Name},
    {"intent", "IT", ValueKind::Name},
    {"iconName", "Name", ValueKind::Name},
    {"open", "Open", ValueKind::Boolean},
    {"state", "State", ValueKind::Text},
    {"stateModel", "StateModel", ValueKind::Text},
    {"defaultAppearance", "DA", ValueKind::Text},
    {"q", "Q", ValueKind::Integer},
    {"defaultStyle", "DS", ValueKind::Text},
    {"callout", "CL", ValueKind::Numbers},
    {"borderEffect", "BE", ValueKind::BorderEffect},
    {"rectDifference", "RD", ValueKind::Numbers},
    {"borderStyle", "BS", ValueKind::BorderStyle},
    {"lineEnding", "LE", ValueKind::NameOrNames},
    {"line", "L", ValueKind::Numbers},
    {"interiorColor", "IC", ValueKind::Colour},
    {"leadLineLength", "LL", ValueKind::Number},
    {"leadLineExtensionLength", "LLE", ValueKind::Number},
    {"caption", "Cap", ValueKind::Boolean},
    {"leadLineOffsetLength", "LLO", ValueKind::Number},
    {"captionPosition", "CP", ValueKind::Name},
    {"captionOffset", "CO", ValueKind::Numbers},
    {"vertices", "Vertices", ValueKind::Numbers},
    {"quadPoints", "QuadPoints", ValueKind::Numbers},
    {"symbol", "Sy", ValueKind::Name},
    {"inkList", "InkList", ValueKind::NumberLists},
};

// Annotations name each other by object; the output names them by their index in the array.
void WriteReference(fz_context* ctx, JsonBuffer& json, const char* key, pdf_obj* reference,
                    const ObjectPositions& placements) {
    // A target outside the walked pages has no index, so its key is left out. When one page is
    // exported, a reply to an annotation on another page therefore loses its "inReplyTo".
    int index = FindPosition(placements, pdf_to_num(ctx, reference));
    if (index >= 0) {
        json.Key(key);
        json.Integer(index);
    }
}

// The annotations' places in the output, and the pages of the document for the links' destinations.
struct Positions {
    ObjectPositions annotations;
    ObjectPositions pages;
};

void WriteAnnotation(fz_context* ctx, JsonBuffer& json, pdf_document* doc, pdf_obj* annot, int pageIndex,
                     const Positions& positions) {
    json.BeginObject();
    json.Key("type");
    json.String(pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype))));
    json.Key("page");
    json.Integer(pageIndex);
    // MuPDF puts the corners in order, so [200 50 100 80] is written as 100, 50, 200, 80.
    fz_rect rect = pdf_to_rect(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Rect)));
    json.Key("rectangle");
    json.BeginArray();
    for (float edge : {rect.x0, rect.y0, rect.x1, rect.y1}) {
        json.Number(edge);
    }
    json.EndArray();
    for (const AnnotationKey& key : kKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, annot, key.pdf);
        // The check comes before the key is written: once the key is out, a value has to follow.
        if (value != nullptr && FitsValueKind(ctx, value, key.kind)) {
            json.Key(key.json);
            WriteAnnotationValue(ctx, json, value, key.kind);
        }
    }
    WriteReference(ctx, json, "inReplyTo", pdf_dict_get(ctx, annot, PDF_NAME(IRT)), positions.annotations);
    WriteReference(ctx, json, "popup", pdf_dict_get(ctx, annot, PDF_NAME(Popup)), positions.annotations);
    pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
    if (pdf_name_eq(ctx, subtype, PDF_NAME(Link))) {
        WriteLinkTarget(ctx, json, doc, annot, positions.pages);
    } else if (pdf_name_eq(ctx, subtype, PDF_NAME(Widget))) {
        WriteWidgetField(ctx, json, annot);
    }
    json.EndObject();
}

// Decides what counts as an annotation in every walk. Entries it rejects use up no index, so
// changing it changes the numbering and the output together.
bool IsAnnotation(fz_context* ctx, pdf_obj* annot) {
    return pdf_is_dict(ctx, annot) && pdf_is_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)));
}

// Visits the annotations of pages first..last in output order; the visitor gets the array entry
// (a reference, usually), the page and the output index.
template <typename Visitor>
int VisitAnnotations(fz_context* ctx, pdf_document* doc, int first, int last, Visitor&& visit) {
    // The index runs on across pages: with two annotations on page 0, the first on page 1 gets
    // index 2. The return value is the number visited.
    int index = 0;
    for (int page = first; page <= last; ++page) {
        pdf_obj* annots = PageAnnotations(ctx, doc, page);
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
            pdf_obj* entry = pdf_array_get(ctx, annots, i);
            if (IsAnnotation(ctx, entry)) {
                visit(entry, page, index++);
            }
        }
    }
    return index;
}

// positions.pages is filled before; the annotations' places are found here.
void WriteAnnotations(fz_context* ctx, pdf_document* doc, int first, int last, Positions& positions,
                      JsonBuffer& json) {
    ObjectPositions& placements = positions.annotations;
    placements.count = VisitAnnotations(ctx, doc, first, last, [](pdf_obj*, int, int) {});
    placements.entries = fz_malloc_array(ctx, placements.count, ObjectPosition);
    // Objects load lazily and may be repaired on the way: the second walk must not trust the first.
    int placed = VisitAnnotations(ctx, doc, first, last, [&](pdf_obj* entry, int, int index) {
        // If the first walk found 5 and this one finds 7, the last two are not stored, as the
        // array has room for 5.
        if (index < placements.count) {
            placements.entries[index] = {pdf_to_num(ctx, entry), index};
        }
    });
    // If this walk found only 3 of 5, the entries after the third were never filled and must stay
    // out of the sort and the lookups.
    placements.count = std::min(placements.count, placed);
    // Sorted only after filling, because until then the entries stand in output order; each keeps
    // its index beside its object number.
    SortByObjectNumber(placements);
    json.BeginObject();
    json.Key("annot");
    json.BeginArray();
    VisitAnnotations(ctx, doc, first, last, [&](pdf_obj* entry, int page, int) {
        WriteAnnotation(ctx, json, doc, entry, page, positions);
    });
    json.EndArray();
    json.EndObject();
}

// Both ends are included; a last below first means no pages.
struct PageSpan {
    int first;
    int last;
};

int BuildJsonText(fz_context* ctx, const OpenedPdf& pdf, PageSpan pages, std::string& json) {
    // The handle lives outside fz_try so that the buffer outlasts the writer and text can still be
    // copied at the end.
    BufferHandle buffer(ctx);
    Positions positions;
    PageObjects pageObjects;
    const char* text = nullptr;
    int code = kOk;
    // These change inside fz_try and are read after a possible jump, so they must not be held in
    // registers.
    fz_var(positions);
    fz_var(pageObjects);
    fz_var(text);
    fz_var(code);
    fz_try(ctx) {
        // Page objects are found and numbered before any annotation is written, since link
        // destinations are looked up in positions.pages. All pages are numbered, even for a
        // one-page export, as a link may lead to any of them.
        FindPageObjects(ctx, pdf.pdf(), pdf.pageCount(), pageObjects);
        NumberPages(ctx, pageObjects, positions.pages);
        *buffer.receive() = fz_new_buffer(ctx, 4096);
        JsonBuffer writer(ctx, buffer.get());
        WriteAnnotations(ctx, pdf.pdf(), pages.first, pages.last, positions, writer);
        text = writer.Text();
    }
    // Runs after success and after an error alike; tables that were never allocated are null,
    // which fz_free accepts.
    fz_always(ctx) {
        fz_free(ctx, positions.annotations.entries);
        fz_free(ctx, positions.pages.entries);
        fz_free(ctx, pageObjects.pages);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    if (code == kOk) {
        // Copied outside fz_try because the string may throw, and a C++ exception leaving the
        // block would skip MuPDF's own unwinding. On failure json keeps what it had.
        json.assign(text);
    }
    return code;
}

} // namespace

int BuildAnnotationJson(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, std::string& json) {
    if (pageIndex == -1) {
        // For a document without pages the span is 0 to -1, so nothing is visited and the array
        // comes out empty.
        return BuildJsonText(ctx, pdf, {0, pdf.pageCount() - 1}, json);
    }
    if (pageIndex < 0 || pageIndex >= pdf.pageCount()) {
        return kPageOutOfRange;
    }
    return BuildJsonText(ctx, pdf, {pageIndex, pageIndex}, json);
}

} // namespace kpdfr
