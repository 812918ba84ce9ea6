#include "PageRasterizer.h"

#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "PackedDib.h"
#include "ReaderCodes.h"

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

} // namespace

int CheckRenderRequest(int pixelFormat, double dpi) {
    if (!IsSupportedPixelFormat(pixelFormat) || !std::isfinite(dpi) || dpi <= 0) {
        return kInvalidArgument;
    }
    return kOk;
}

int RenderPagePixmap(fz_context* ctx, fz_document* doc, int pageIndex, double dpi, bool grey, fz_pixmap** out,
                     bool bgr) {
    fz_page* page = nullptr;
    int code = kOk;
    fz_var(page);
    fz_var(code);
    fz_try(ctx) {
        page = fz_load_page(ctx, doc, pageIndex);
        auto zoom = static_cast<float>(dpi / kPointsPerInch);
        fz_matrix ctm = fz_scale(zoom, zoom);
        if (!FitsHandOver(fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm)))) {
            code = kUnsupported;
        } else {
            *out = fz_new_pixmap_from_page(ctx, page, ctm,
                                           grey  ? fz_device_gray(ctx)
                                           : bgr ? fz_device_bgr(ctx)
                                                 : fz_device_rgb(ctx),
                                           0);
        }
    }
    fz_always(ctx) {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kRenderFailed);
    }
    return code;
}

int RenderPageToDib(fz_context* ctx, fz_document* doc, int pageIndex, int pixelFormat, double dpi,
                    RenderedPage& page) {
    PixmapHandle pixmap(ctx);
    bool grey = pixelFormat == 1 || pixelFormat == 8;
    // DIB rows are blue, green, red: rendering in that order leaves one row copy.
    int code = RenderPagePixmap(ctx, doc, pageIndex, dpi, grey, pixmap.receive(), true);
    if (code != kOk) {
        return code;
    }
    page.dib = BuildPackedDib(pixmap.get(), pixelFormat, dpi);
    page.width = pixmap.get()->w;
    page.height = pixmap.get()->h;
    page.bitsPerPixel = pixelFormat;
    return kOk;
}

} // namespace kpdfr
