#include "ContentKinds.h"

#include "ContentWords.h"
#include "MupdfSession.h"
#include "PageMarks.h"
#include "ReaderCodes.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cstring>

namespace kpdfr {
namespace {

struct DocumentKinds {
    bool text = false;
    bool images = false;
    bool invisibleText = false;
    bool annotations = false;
    bool everyPageScanned = true;
};

// Whether the resources name a form XObject: its contents may show text of their own.
bool NamesForms(fz_context* ctx, pdf_obj* resources) {
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    for (int i = 0; i < pdf_dict_len(ctx, xobjects); ++i) {
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, pdf_dict_get_val(ctx, xobjects, i), PDF_NAME(Subtype)),
                        PDF_NAME(Form))) {
            return true;
        }
    }
    return false;
}

// A page's marks, parsed only where its words leave them open and they can change what the document
// is known to hold so far. Words without images, render modes and quotes tell the page: text in the
// plain mode where it shows any. Otherwise the contents are parsed while every page so far was a scan
// (this page's layout decides) or while a kind the words allow is not known yet. The page is read as
// its object: loading it would load its annotations too.
void MarkPage(fz_context* ctx, pdf_document* doc, pdf_obj* page, const DocumentKinds& kinds,
              PageMarks& marks) {
    pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    const ContentWords words = ReadContentWords(ctx, doc, contents);
    const bool forms = words.images && NamesForms(ctx, resources);
    const bool open = kinds.everyPageScanned || (words.images && !kinds.images) ||
                      ((words.renderModes || forms) && !kinds.invisibleText) ||
                      ((words.quotes || forms) && !kinds.text);
    if ((words.images || words.renderModes || words.quotes) && open) {
        fz_rect mediaBox;
        fz_matrix pageCtm;
        pdf_page_obj_transform(ctx, page, &mediaBox, &pageCtm);
        ReadPageMarks(ctx, doc, resources, contents, pageCtm, fz_transform_rect(mediaBox, pageCtm), marks);
        return;
    }
    // Nothing the page may hold beyond its words is new to the document.
    marks.visibleText = words.shows || words.quotes;
    marks.images = words.images ? 1 : 0;
}

// Marks one page; a page that fails to run is not a scan.
void ClassifyPage(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, DocumentKinds& kinds) {
    PageMarks marks;
    fz_var(marks);
    fz_try(ctx) {
        pdf_obj* page = pdf_lookup_page_obj(ctx, pdf.pdf(), pageIndex);
        MarkPage(ctx, pdf.pdf(), page, kinds, marks);
        kinds.annotations =
            kinds.annotations || pdf_array_len(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots))) > 0;
    }
    fz_catch(ctx) {
        if (fz_caught(ctx) == FZ_ERROR_MEMORY) {
            fz_rethrow(ctx);
        }
        marks.pageSizedImages = 0;
    }
    kinds.text = kinds.text || marks.visibleText || marks.invisibleText;
    kinds.invisibleText = kinds.invisibleText || marks.invisibleText;
    kinds.images = kinds.images || marks.images > 0;
    bool scanned = marks.images == 1 && marks.pageSizedImages == 1 && !marks.visibleText;
    kinds.everyPageScanned = kinds.everyPageScanned && scanned;
}

bool HasFormFields(fz_context* ctx, pdf_document* doc) {
    pdf_obj* form =
        pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(AcroForm));
    return pdf_array_len(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields))) > 0;
}

bool DeclaresPdfA(fz_context* ctx, pdf_document* doc) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* metadata = pdf_dict_get(ctx, root, PDF_NAME(Metadata));
    if (!pdf_is_stream(ctx, metadata)) {
        return false;
    }
    fz_buffer* xmp = pdf_load_stream(ctx, metadata);
    bool declared = false;
    fz_var(declared);
    fz_try(ctx) {
        declared = std::strstr(fz_string_from_buffer(ctx, xmp), "pdfaid:part") != nullptr;
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, xmp);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return declared;
}

int Flags(const DocumentKinds& kinds, int pageCount) {
    return (kinds.text ? KPDFR_KIND_TEXT : 0) | (kinds.images ? KPDFR_KIND_IMAGES : 0) |
           (kinds.everyPageScanned && pageCount > 0 ? KPDFR_KIND_SCAN : 0) |
           (kinds.invisibleText ? KPDFR_KIND_INVISIBLE_TEXT : 0) |
           (kinds.annotations ? KPDFR_KIND_ANNOTATIONS : 0);
}

} // namespace

int DetectContentKinds(fz_context* ctx, const OpenedPdf& pdf, int& kindFlags) {
    int flags = pdf.encrypted() ? KPDFR_KIND_ENCRYPTED : 0;
    int code = kOk;
    fz_var(flags);
    fz_var(code);
    fz_try(ctx) {
        DocumentKinds kinds;
        for (int i = 0; i < pdf.pageCount(); ++i) {
            ClassifyPage(ctx, pdf, i, kinds);
        }
        flags |= Flags(kinds, pdf.pageCount());
        flags |= HasFormFields(ctx, pdf.pdf()) ? KPDFR_KIND_FORM_FIELDS : 0;
        flags |= DeclaresPdfA(ctx, pdf.pdf()) ? KPDFR_KIND_PDFA : 0;
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    kindFlags = flags;
    return code;
}

} // namespace kpdfr
