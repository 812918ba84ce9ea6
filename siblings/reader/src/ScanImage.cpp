/*
 * Decides whether a PDF page is just one scanned picture and, if so, returns that picture as a DIB
 * at its own resolution. ReadScanImage runs the page contents through a device that paints nothing
 * but counts what would be painted and keeps the first image with its matrix. IsScan judges those
 * notes, and PictureDib decodes and converts the kept image. MuPDF errors in the helpers travel to
 * ReadScanImage, which releases everything and turns them into a result.
 */
#include "ScanImage.h"

#include "PackedDib.h"
#include "ReaderCodes.h"
#include "TextNoting.h"

#include <cmath>
#include <cstring>

namespace kpdfr {
namespace {

// An image covering this share of the media box is the page itself (scanners leave margins of a few
// pixels).
constexpr float kPageSizedShare = 0.9f;

// Notes what a page paints while its contents run, keeping the first image; it draws nothing.
struct ScanDevice {
    // Must stay the first member: MuPDF hands back a pointer to it, which Scan casts to the whole
    // struct.
    fz_device super;
    int images;
    int otherPainting;
    bool visibleText;
    bool invisibleText;
    // A reference of its own, taken in NoteImage and dropped by ReadScanImage; null while no image
    // was seen.
    fz_image* image;
    fz_matrix ctm;
    bool mask;
};

ScanDevice* Scan(fz_device* device) {
    return reinterpret_cast<ScanDevice*>(device);
}

void NoteImage(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, bool mask) {
    ScanDevice* scan = Scan(device);
    // Later images are only counted. The count alone is enough for IsScan to refuse the page.
    if (scan->images++ == 0) {
        scan->image = fz_keep_image(ctx, image);
        scan->ctm = ctm;
        scan->mask = mask;
    }
}

void FillImage(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, float, fz_color_params) {
    NoteImage(ctx, device, image, ctm, false);
}
void FillImageMask(fz_context* ctx, fz_device* device, fz_image* image, fz_matrix ctm, fz_colorspace*,
                   const float*, float, fz_color_params) {
    NoteImage(ctx, device, image, ctm, true);
}
// What was painted does not matter, only that something was: a single path or shading means that
// the picture is not the whole page.
void OtherPainting(fz_device* device) {
    ++Scan(device)->otherPainting;
}
void FillPath(fz_context*, fz_device* device, const fz_path*, int, fz_matrix, fz_colorspace*, const float*,
              float, fz_color_params) {
    OtherPainting(device);
}
void StrokePath(fz_context*, fz_device* device, const fz_path*, const fz_stroke_state*, fz_matrix,
                fz_colorspace*, const float*, float, fz_color_params) {
    OtherPainting(device);
}
void FillShade(fz_context*, fz_device* device, fz_shade*, fz_matrix, float, fz_color_params) {
    OtherPainting(device);
}
ScanDevice* NewScanDevice(fz_context* ctx) {
    // The struct is allocated zeroed, so counters start at 0, flags at false and the image at
    // null. MuPDF skips device functions that are not set.
    auto* device = fz_new_derived_device(ctx, ScanDevice);
    device->super.fill_image = FillImage;
    device->super.fill_image_mask = FillImageMask;
    device->super.fill_path = FillPath;
    device->super.stroke_path = StrokePath;
    device->super.fill_shade = FillShade;
    // No function in this file sets the two text flags; the text callbacks are left to TextNoting.
    TextNoting<ScanDevice>::Install(device->super);
    return device;
}

float Area(fz_rect rect) {
    return fz_is_empty_rect(rect) ? 0.0f : (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
}

// Whether what the device saw is a scan whose picture can be placed back as it was.
bool IsScan(const ScanDevice& device, fz_rect mediaBox) {
    const fz_matrix& m = device.ctm;
    // The count is tested first, which ensures that image is not null when its mask is read. A
    // picture with a mask of its own is refused.
    if (device.images != 1 || device.otherPainting != 0 || device.visibleText || device.image->mask)
        return false;
    // Upright in user space: no turn, no mirror (MuPDF's image space has its first row at the top, so
    // an upright picture runs downwards).
    if (m.b != 0 || m.c != 0 || m.a <= 0 || m.d >= 0)
        return false;
    // Only the part on the page counts. On a 612 by 792 media box the limit is about 436234 square
    // points: a picture of 590 by 770 (454300) passes, one of 580 by 750 (435000) does not.
    fz_rect covered = fz_intersect_rect(fz_transform_rect(fz_unit_rect, m), mediaBox);
    return Area(covered) >= kPageSizedShare * Area(mediaBox);
}

// The picture as a DIB: painted parts of a mask are black, a 1-bit grey image is thresholded, a grey one
// stays grey, anything else becomes RGB.
void PictureDib(fz_context* ctx, const ScanDevice& device, double dpi, bool& bilevel,
                std::vector<unsigned char>& dib) {
    fz_image* image = device.image;
    // Without a part or matrix given, the image is decoded whole at its own pixel size. This
    // stands before fz_try because a failure here leaves nothing to drop.
    fz_pixmap* pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    fz_pixmap* converted = nullptr;
    // Assigned inside fz_try, and so marked to keep its value when an error jumps to the cleanup.
    fz_var(converted);
    fz_try(ctx) {
        if (device.mask) {
            // An alpha-only pixmap: 255 where the page is painted.
            converted = fz_new_pixmap(ctx, fz_device_gray(ctx), pixmap->w, pixmap->h, nullptr, 0);
            // Coverage is turned round, as grey 0 is black: painted 255 becomes 0 and unpainted 0
            // becomes 255. The index picks the last component of each pixel, which is the alpha.
            for (int y = 0; y < pixmap->h; ++y) {
                const unsigned char* in = pixmap->samples + size_t(y) * pixmap->stride;
                unsigned char* out = converted->samples + size_t(y) * converted->stride;
                for (int x = 0; x < pixmap->w; ++x)
                    out[x] = static_cast<unsigned char>(255 - in[x * pixmap->n + pixmap->n - 1]);
            }
        } else if (pixmap->n - pixmap->alpha == 1 && fz_colorspace_is_gray(ctx, pixmap->colorspace) &&
                   !pixmap->alpha) {
            // Shares the pixmap instead of copying it; the extra reference balances the two drops
            // below.
            converted = fz_keep_pixmap(ctx, pixmap);
        } else {
            converted = fz_convert_pixmap(ctx, pixmap, fz_device_rgb(ctx), nullptr, nullptr,
                                          fz_default_color_params, 0);
        }
        // A 1-bit image with a colour palette has three components by now, so it is not bilevel
        // and stays in colour.
        bilevel = device.mask || (image->bpc == 1 && converted->n == 1);
        if (bilevel) {
            BuildPackedDib(converted, 1, dpi, dib);
        } else {
            const int bits = converted->n == 1 ? 8 : 24;
            unsigned char* rows = LayOutPackedDib(dib, converted->w, converted->h, bits, dpi);
            const size_t rowBytes = DibRowBytes(converted->w, bits);
            // Rows are copied one by one because the strides can differ: 101 RGB pixels are 303
            // bytes, while a DIB row is padded to 304.
            for (int y = 0; y < converted->h; ++y)
                std::memcpy(rows + size_t(y) * rowBytes, converted->samples + size_t(y) * converted->stride,
                            size_t(converted->w) * converted->n);
            FinishDrawnRows(rows, converted->w, converted->h, bits);
        }
    }
    // Runs on success and failure alike; dropping a null pixmap does nothing.
    fz_always(ctx) {
        fz_drop_pixmap(ctx, converted);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace

int ReadScanImage(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, bool& scan, ScanFacts& facts,
                  std::vector<unsigned char>& dib) {
    // Set before the first return, so a caller never sees an old value.
    scan = false;
    if (pageIndex < 0 || pageIndex >= pdf.pageCount())
        return kPageOutOfRange;
    pdf_page* page = nullptr;
    ScanDevice* device = nullptr;
    int code = kOk;
    fz_var(page);
    fz_var(device);
    fz_var(code);
    fz_try(ctx) {
        page = pdf_load_page(ctx, pdf.pdf(), pageIndex);
        fz_rect mediaBox;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page, &mediaBox, &pageCtm);
        // MuPDF runs the contents through the page's own transform: undone, the device sees user space.
        device = NewScanDevice(ctx);
        pdf_run_page_contents(ctx, page, &device->super, fz_invert_matrix(pageCtm), nullptr);
        // Closing tells MuPDF that the device has received everything; it must come before the
        // drop.
        fz_close_device(ctx, &device->super);
        if (device->image && IsScan(*device, mediaBox)) {
            // The transformed rectangle has its corners in order although the matrix runs
            // downwards, so x0 is left and y0 is the lower edge.
            const fz_rect box = fz_transform_rect(fz_unit_rect, device->ctm);
            facts.imageBox[0] = box.x0;
            facts.imageBox[1] = box.y0;
            facts.imageBox[2] = box.x1;
            facts.imageBox[3] = box.y1;
            facts.mediaBox[0] = mediaBox.x0;
            facts.mediaBox[1] = mediaBox.y0;
            facts.mediaBox[2] = mediaBox.x1;
            facts.mediaBox[3] = mediaBox.y1;
            facts.width = device->image->w;
            facts.height = device->image->h;
            facts.invisibleText = device->invisibleText;
            // Pixels per inch across the width: 2550 pixels on 612 points give 300. The divisor is
            // above zero because IsScan requires a positive horizontal scale.
            const double dpi = device->image->w * 72.0 / (box.x1 - box.x0);
            PictureDib(ctx, *device, dpi, facts.bilevel, dib);
            // Set last, so a picture that fails to convert is not reported as a scan.
            scan = true;
        }
    }
    // The kept image goes first, since the pointer to it lies inside the device that is released
    // next.
    fz_always(ctx) {
        if (device)
            fz_drop_image(ctx, device->image);
        fz_drop_device(ctx, device ? &device->super : nullptr);
        fz_drop_page(ctx, page ? &page->super : nullptr);
    }
    fz_catch(ctx) {
        // Only lack of memory is passed on as a code; after other MuPDF errors the result is kOk
        // with scan false, as for an ordinary page.
        if (fz_caught(ctx) == FZ_ERROR_MEMORY)
            code = kNoMemory;
        scan = false;
    }
    return code;
}

} // namespace kpdfr
