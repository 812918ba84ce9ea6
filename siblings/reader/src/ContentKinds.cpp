#include "ContentKinds.h"

#include "MupdfSession.h"
#include "ReaderCodes.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cstring>
#include <new>
#include <vector>

namespace kpdfr {
namespace {

// An image covering this share of the page counts as the page itself (scanners leave margins
// of a few pixels, and crop boxes rarely match the image exactly).
constexpr float kPageSizedShare = 0.9f;

// What a page's contents paint, noted by a content processor that only follows the graphics state
// the kinds depend on (the transformation and the text render mode): no font is loaded and no glyph
// laid out, which is where running the contents through a device spends its time.
struct KindProcessor {
    pdf_processor super;
    struct State {
        fz_matrix ctm;
        int renderMode;
    };
    std::vector<State> states;
    pdf_document* doc;
    fz_rect pageBox;
    bool visibleText;
    bool invisibleText;
    int images;
    int pageSizedImages;
};

KindProcessor* Kinds(pdf_processor* proc) {
    return reinterpret_cast<KindProcessor*>(proc);
}

float Area(fz_rect rect) {
    return fz_is_empty_rect(rect) ? 0.0f : (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
}

void NoteImage(pdf_processor* proc) {
    KindProcessor* kinds = Kinds(proc);
    ++kinds->images;
    fz_rect covered =
        fz_intersect_rect(fz_transform_rect(fz_unit_rect, kinds->states.back().ctm), kinds->pageBox);
    if (Area(covered) >= kPageSizedShare * Area(kinds->pageBox)) {
        ++kinds->pageSizedImages;
    }
}

// Text in render mode 3 is neither filled, stroked nor clipped: an OCR layer.
void NoteText(pdf_processor* proc, size_t length) {
    KindProcessor* kinds = Kinds(proc);
    if (length == 0) {
        return;
    }
    if (kinds->states.back().renderMode == 3) {
        kinds->invisibleText = true;
    } else {
        kinds->visibleText = true;
    }
}

// No C++ exception may cross MuPDF's interpreter: a failed allocation is thrown as MuPDF's.
template <typename Allocation> void AllocateOrThrow(fz_context* ctx, Allocation&& allocation) {
    bool done = true;
    try {
        allocation();
    } catch (const std::bad_alloc&) {
        done = false;
    }
    if (!done) {
        fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for the graphics state");
    }
}

void SaveState(fz_context* ctx, pdf_processor* proc) {
    AllocateOrThrow(ctx, [proc] { Kinds(proc)->states.push_back(Kinds(proc)->states.back()); });
}
void RestoreState(fz_context*, pdf_processor* proc) {
    if (Kinds(proc)->states.size() > 1) {
        Kinds(proc)->states.pop_back();
    }
}
void Concat(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
    fz_matrix& ctm = Kinds(proc)->states.back().ctm;
    ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), ctm);
}
void RenderMode(fz_context*, pdf_processor* proc, int render) {
    Kinds(proc)->states.back().renderMode = render;
}
void ShowArray(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
    for (int i = 0; i < pdf_array_len(ctx, array); ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        if (pdf_is_string(ctx, item)) {
            NoteText(proc, pdf_to_str_len(ctx, item));
        }
    }
}
void Show(fz_context*, pdf_processor* proc, char*, size_t length) {
    NoteText(proc, length);
}
void ShowSpaced(fz_context*, pdf_processor* proc, float, float, char*, size_t length) {
    NoteText(proc, length);
}
void InlineImage(fz_context*, pdf_processor* proc, fz_image*, const char*) {
    NoteImage(proc);
}
void Image(fz_context*, pdf_processor* proc, const char*, fz_image*) {
    NoteImage(proc);
}
// A form's contents run in its own matrix and resources (the page's when it has none); a form that
// contains itself runs once.
void Form(fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form, pdf_obj* pageResources) {
    if (pdf_mark_obj(ctx, form)) {
        return;
    }
    KindProcessor* kinds = Kinds(proc);
    const size_t depth = kinds->states.size();
    fz_try(ctx) {
        SaveState(ctx, proc);
        fz_matrix& ctm = kinds->states.back().ctm;
        ctm = fz_concat(pdf_dict_get_matrix(ctx, form, PDF_NAME(Matrix)), ctm);
        pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
        pdf_process_contents(ctx, proc, kinds->doc, resources ? resources : pageResources, form, nullptr);
    }
    fz_always(ctx) {
        kinds->states.resize(depth);
        pdf_unmark_obj(ctx, form);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// Room for nested states, taken before any page runs so that starting a page never allocates.
void ReserveStates(fz_context* ctx, KindProcessor* proc) {
    AllocateOrThrow(ctx, [proc] { proc->states.reserve(32); });
}

KindProcessor* NewKindProcessor(fz_context* ctx, pdf_document* doc) {
    auto* proc = static_cast<KindProcessor*>(pdf_new_processor(ctx, sizeof(KindProcessor)));
    new (&proc->states) std::vector<KindProcessor::State>();
    proc->doc = doc;
    proc->super.drop_processor = [](fz_context*, pdf_processor* self) {
        using States = std::vector<KindProcessor::State>;
        Kinds(self)->states.~States();
    };
    proc->super.op_q = SaveState;
    proc->super.op_Q = RestoreState;
    proc->super.op_cm = Concat;
    proc->super.op_Tr = RenderMode;
    proc->super.op_TJ = ShowArray;
    proc->super.op_Tj = Show;
    proc->super.op_squote = Show;
    proc->super.op_dquote = ShowSpaced;
    proc->super.op_BI = InlineImage;
    proc->super.op_Do_image = Image;
    proc->super.op_Do_form = Form;
    return proc;
}

struct DocumentKinds {
    bool text = false;
    bool images = false;
    bool invisibleText = false;
    bool annotations = false;
    bool everyPageScanned = true;
};

// Runs one page's contents through the processor; a page that fails to run is not a scan.
void ClassifyPage(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, KindProcessor* proc,
                  DocumentKinds& kinds) {
    fz_page* page = nullptr;
    fz_var(page);
    fz_try(ctx) {
        page = fz_load_page(ctx, pdf.document(), pageIndex);
        pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
        fz_rect box;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, pdfPage, &box, &pageCtm);
        proc->pageBox = fz_bound_page(ctx, page);
        proc->states.assign(1, {pageCtm, 0});
        proc->visibleText = proc->invisibleText = false;
        proc->images = proc->pageSizedImages = 0;
        pdf_process_contents(ctx, &proc->super, pdf.pdf(), pdf_page_resources(ctx, pdfPage),
                             pdf_page_contents(ctx, pdfPage), nullptr);
        pdf_obj* annots = pdf_dict_get(ctx, pdfPage->obj, PDF_NAME(Annots));
        kinds.annotations = kinds.annotations || pdf_array_len(ctx, annots) > 0;
    }
    fz_always(ctx) {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        if (fz_caught(ctx) == FZ_ERROR_MEMORY) {
            fz_rethrow(ctx);
        }
        proc->pageSizedImages = 0;
    }
    kinds.text = kinds.text || proc->visibleText || proc->invisibleText;
    kinds.invisibleText = kinds.invisibleText || proc->invisibleText;
    kinds.images = kinds.images || proc->images > 0;
    bool scanned = proc->images == 1 && proc->pageSizedImages == 1 && !proc->visibleText;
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
    KindProcessor* proc = nullptr;
    int flags = pdf.encrypted() ? KPDFR_KIND_ENCRYPTED : 0;
    int code = kOk;
    fz_var(proc);
    fz_var(flags);
    fz_var(code);
    fz_try(ctx) {
        proc = NewKindProcessor(ctx, pdf.pdf());
        ReserveStates(ctx, proc);
        DocumentKinds kinds;
        for (int i = 0; i < pdf.pageCount(); ++i) {
            ClassifyPage(ctx, pdf, i, proc, kinds);
        }
        flags |= Flags(kinds, pdf.pageCount());
        flags |= HasFormFields(ctx, pdf.pdf()) ? KPDFR_KIND_FORM_FIELDS : 0;
        flags |= DeclaresPdfA(ctx, pdf.pdf()) ? KPDFR_KIND_PDFA : 0;
    }
    fz_always(ctx) {
        pdf_drop_processor(ctx, reinterpret_cast<pdf_processor*>(proc));
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    kindFlags = flags;
    return code;
}

} // namespace kpdfr
