#include "PageRasterizer.h"

#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "PackedDib.h"
#include "ReaderCodes.h"

#include <mupdf/pdf.h>

#include <climits>
#include <cmath>

namespace kpdfr {
namespace {

constexpr double kPointsPerInch = 72.0;
// A page image must fit the int sizes of the callbacks at 4 bytes per pixel, header included.
constexpr double kMaxPagePixels = (INT_MAX - 4096) / 4.0;
constexpr int kMaxSide = 1 << 16;

bool FitsHandOver(fz_irect box) {
    double width = static_cast<double>(box.x1) - box.x0;
    double height = static_cast<double>(box.y1) - box.y0;
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPagePixels;
}

fz_colorspace* PageColourSpace(fz_context* ctx, bool grey) {
    return grey ? fz_device_gray(ctx) : fz_device_rgb(ctx);
}

using PageHandle = MupdfHandle<fz_page, fz_drop_page>;

// One page loaded for drawing at a resolution, and the pixel box it covers there.
class PageDrawing {
public:
    explicit PageDrawing(fz_context* ctx) : ctx_(ctx), page_(ctx) {}

    // 804 when the page cannot be loaded (also when its object is not a dictionary: MuPDF would draw a
    // blank letter-sized page for it), 806 when its image would be too large to hand over.
    int Load(fz_document* doc, int pageIndex, double dpi) {
        int code = kOk;
        fz_var(code);
        fz_try(ctx_) {
            *page_.receive() = fz_load_page(ctx_, doc, pageIndex);
            pdf_page* pdfPage = pdf_page_from_fz_page(ctx_, page_.get());
            if (pdfPage != nullptr && !pdf_is_dict(ctx_, pdfPage->obj)) {
                fz_throw(ctx_, FZ_ERROR_GENERIC, "page %d cannot be read", pageIndex + 1);
            }
            auto zoom = static_cast<float>(dpi / kPointsPerInch);
            ctm_ = fz_scale(zoom, zoom);
            box_ = fz_round_rect(fz_transform_rect(fz_bound_page(ctx_, page_.get()), ctm_));
            if (!FitsHandOver(box_)) {
                code = kUnsupported;
            }
        }
        fz_catch(ctx_) {
            code = CodeForCaughtError(ctx_, kRenderFailed);
        }
        return code;
    }

    int width() const { return box_.x1 - box_.x0; }
    int height() const { return box_.y1 - box_.y0; }
    fz_irect box() const { return box_; }

    // Draws the page (contents and annotations) on white into a pixmap covering box(), as the
    // command-line renderer of MuPDF does. 804 when it fails.
    int Draw(fz_pixmap* pixmap) {
        fz_device* device = nullptr;
        int code = kOk;
        fz_var(device);
        fz_var(code);
        fz_try(ctx_) {
            fz_clear_pixmap_with_value(ctx_, pixmap, 0xFF);
            device = fz_new_draw_device(ctx_, ctm_, pixmap);
            fz_run_page(ctx_, page_.get(), device, fz_identity, nullptr);
            fz_close_device(ctx_, device);
        }
        fz_always(ctx_) {
            fz_drop_device(ctx_, device);
        }
        fz_catch(ctx_) {
            code = CodeForCaughtError(ctx_, kRenderFailed);
        }
        return code;
    }

private:
    fz_context* ctx_;
    PageHandle page_;
    fz_matrix ctm_{};
    fz_irect box_{};
};

// A pixmap over memory the caller owns: MuPDF draws straight into the DIB's rows.
int WrapRows(fz_context* ctx, fz_irect box, bool grey, unsigned char* rows, size_t rowBytes,
             fz_pixmap** out) {
    int code = kOk;
    fz_var(code);
    fz_try(ctx) {
        *out = fz_new_pixmap_with_data(ctx, PageColourSpace(ctx, grey), box.x1 - box.x0, box.y1 - box.y0,
                                       nullptr, 0, static_cast<int>(rowBytes), rows);
        (*out)->x = box.x0;
        (*out)->y = box.y0;
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kRenderFailed);
    }
    return code;
}

} // namespace

int CheckRenderRequest(int pixelFormat, double dpi) {
    if (!IsSupportedPixelFormat(pixelFormat) || !std::isfinite(dpi) || dpi <= 0) {
        return kInvalidArgument;
    }
    return kOk;
}

int RenderPagePixmap(fz_context* ctx, fz_document* doc, int pageIndex, double dpi, bool grey,
                     fz_pixmap** out) {
    PageDrawing drawing(ctx);
    int code = drawing.Load(doc, pageIndex, dpi);
    if (code != kOk) {
        return code;
    }
    fz_try(ctx) {
        *out = fz_new_pixmap_with_bbox(ctx, PageColourSpace(ctx, grey), drawing.box(), nullptr, 0);
    }
    fz_catch(ctx) {
        return CodeForCaughtError(ctx, kRenderFailed);
    }
    return drawing.Draw(*out);
}

int RenderPageToDib(fz_context* ctx, fz_document* doc, int pageIndex, int pixelFormat, double dpi,
                    RenderedPage& page) {
    bool grey = pixelFormat == 1 || pixelFormat == 8;
    PixmapHandle pixmap(ctx);
    if (IsDrawnInPlace(pixelFormat)) {
        // Drawn in RGB, not in the DIB's blue-green-red: MuPDF's images are RGB, and a BGR page would
        // convert every image drawn on it. Turning the rows bottom-up swaps the channels as well.
        PageDrawing drawing(ctx);
        int code = drawing.Load(doc, pageIndex, dpi);
        if (code != kOk) {
            return code;
        }
        unsigned char* rows = LayOutPackedDib(page.dib, drawing.width(), drawing.height(), pixelFormat, dpi);
        code = WrapRows(ctx, drawing.box(), grey, rows, DibRowBytes(drawing.width(), pixelFormat),
                        pixmap.receive());
        if (code == kOk) {
            code = drawing.Draw(pixmap.get());
        }
        if (code != kOk) {
            return code;
        }
        FinishDrawnRows(rows, drawing.width(), drawing.height(), pixelFormat);
    } else {
        int code = RenderPagePixmap(ctx, doc, pageIndex, dpi, grey, pixmap.receive());
        if (code != kOk) {
            return code;
        }
        BuildPackedDib(pixmap.get(), pixelFormat, dpi, page.dib);
    }
    page.width = pixmap.get()->w;
    page.height = pixmap.get()->h;
    page.bitsPerPixel = pixelFormat;
    return kOk;
}

} // namespace kpdfr
