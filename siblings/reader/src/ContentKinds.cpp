#include "ContentKinds.h"

#include "MupdfSession.h"
#include "ReaderCodes.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cstring>

namespace kpdfr {
namespace {

// An image covering this share of the page counts as the page itself (scanners leave margins
// of a few pixels, and crop boxes rarely match the image exactly).
constexpr float kPageSizedShare = 0.9f;

// Notes what a page paints while its contents run; it draws nothing.
struct KindDevice {
    fz_device super;
    fz_rect pageBox;
    bool visibleText;
    bool invisibleText;
    int images;
    int pageSizedImages;
};

float Area(fz_rect rect) {
    return fz_is_empty_rect(rect) ? 0.0f : (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
}

void NoteImage(fz_device* device, fz_matrix ctm) {
    auto* kinds = reinterpret_cast<KindDevice*>(device);
    ++kinds->images;
    fz_rect covered = fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), kinds->pageBox);
    if (Area(covered) >= kPageSizedShare * Area(kinds->pageBox)) {
        ++kinds->pageSizedImages;
    }
}

void NoteVisibleText(fz_device* device) {
    reinterpret_cast<KindDevice*>(device)->visibleText = true;
}

void FillText(fz_context*, fz_device* device, const fz_text*, fz_matrix, fz_colorspace*, const float*, float,
              fz_color_params) {
    NoteVisibleText(device);
}
void StrokeText(fz_context*, fz_device* device, const fz_text*, const fz_stroke_state*, fz_matrix,
                fz_colorspace*, const float*, float, fz_color_params) {
    NoteVisibleText(device);
}
void ClipText(fz_context*, fz_device* device, const fz_text*, fz_matrix, fz_rect) {
    NoteVisibleText(device);
}
void ClipStrokeText(fz_context*, fz_device* device, const fz_text*, const fz_stroke_state*, fz_matrix,
                    fz_rect) {
    NoteVisibleText(device);
}
// MuPDF hands text in render mode 3 (neither filled, stroked nor clipped) to ignore_text.
void IgnoreText(fz_context*, fz_device* device, const fz_text*, fz_matrix) {
    reinterpret_cast<KindDevice*>(device)->invisibleText = true;
}
void FillImage(fz_context*, fz_device* device, fz_image*, fz_matrix ctm, float, fz_color_params) {
    NoteImage(device, ctm);
}
// Bilevel scans are often painted as stencil masks.
void FillImageMask(fz_context*, fz_device* device, fz_image*, fz_matrix ctm, fz_colorspace*, const float*,
                   float, fz_color_params) {
    NoteImage(device, ctm);
}

KindDevice* NewKindDevice(fz_context* ctx) {
    auto* device = fz_new_derived_device(ctx, KindDevice);
    device->super.fill_text = FillText;
    device->super.stroke_text = StrokeText;
    device->super.clip_text = ClipText;
    device->super.clip_stroke_text = ClipStrokeText;
    device->super.ignore_text = IgnoreText;
    device->super.fill_image = FillImage;
    device->super.fill_image_mask = FillImageMask;
    return device;
}

struct DocumentKinds {
    bool text = false;
    bool images = false;
    bool invisibleText = false;
    bool annotations = false;
    bool everyPageScanned = true;
};

// Runs one page's contents through the device; a page that fails to run is not a scan.
void ClassifyPage(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, KindDevice* device,
                  DocumentKinds& kinds) {
    fz_page* page = nullptr;
    fz_var(page);
    fz_try(ctx) {
        page = fz_load_page(ctx, pdf.document(), pageIndex);
        device->pageBox = fz_bound_page(ctx, page);
        device->visibleText = device->invisibleText = false;
        device->images = device->pageSizedImages = 0;
        fz_run_page_contents(ctx, page, &device->super, fz_identity, nullptr);
        pdf_obj* annots = pdf_dict_get(ctx, pdf_page_from_fz_page(ctx, page)->obj, PDF_NAME(Annots));
        kinds.annotations = kinds.annotations || pdf_array_len(ctx, annots) > 0;
    }
    fz_always(ctx) {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        if (fz_caught(ctx) == FZ_ERROR_MEMORY) {
            fz_rethrow(ctx);
        }
        device->pageSizedImages = 0;
    }
    kinds.text = kinds.text || device->visibleText || device->invisibleText;
    kinds.invisibleText = kinds.invisibleText || device->invisibleText;
    kinds.images = kinds.images || device->images > 0;
    bool scanned = device->images == 1 && device->pageSizedImages == 1 && !device->visibleText;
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
    KindDevice* device = nullptr;
    int flags = pdf.encrypted() ? KPDFR_KIND_ENCRYPTED : 0;
    int code = kOk;
    fz_var(device);
    fz_var(flags);
    fz_var(code);
    fz_try(ctx) {
        device = NewKindDevice(ctx);
        DocumentKinds kinds;
        for (int i = 0; i < pdf.pageCount(); ++i) {
            ClassifyPage(ctx, pdf, i, device, kinds);
        }
        fz_close_device(ctx, &device->super);
        flags |= Flags(kinds, pdf.pageCount());
        flags |= HasFormFields(ctx, pdf.pdf()) ? KPDFR_KIND_FORM_FIELDS : 0;
        flags |= DeclaresPdfA(ctx, pdf.pdf()) ? KPDFR_KIND_PDFA : 0;
    }
    fz_always(ctx) {
        fz_drop_device(ctx, reinterpret_cast<fz_device*>(device));
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kNotPdf);
    }
    kindFlags = flags;
    return code;
}

} // namespace kpdfr
