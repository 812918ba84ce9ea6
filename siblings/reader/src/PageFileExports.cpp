// Rendering a range of pages of a PDF in memory to image files.
#include "ExportGuard.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include "OutputPattern.h"
#include "PageImageFiles.h"
#include "PageRasterizer.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <algorithm>

using namespace kpdfr;

namespace {

constexpr int kFirstJpegQuality = 1;
constexpr int kLastJpegQuality = 100;

struct PageRange {
    int first;
    int count;
};

// 4 for a count that is neither positive nor -1 (to the last page), 803 for pages outside the document.
int ResolveRange(const OpenedPdf& pdf, int firstPage, int pageCount, PageRange& range) {
    if (pageCount == 0 || pageCount < -1) {
        return kInvalidArgument;
    }
    if (firstPage < 0 || firstPage >= pdf.pageCount()) {
        return kPageOutOfRange;
    }
    // At least 1 here, as firstPage lies inside the document. With 10 pages and firstPage 7 it is
    // 3: a pageCount of 3 or -1 takes indexes 7 to 9, and 4 is refused, not shortened.
    int available = pdf.pageCount() - firstPage;
    if (pageCount > available) {
        return kPageOutOfRange;
    }
    range = {firstPage, pageCount == -1 ? available : pageCount};
    return kOk;
}

int RenderPageToFile(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, const OutputPattern& pattern,
                     const ImageFileRequest& request, bool greyscale) {
    PixmapHandle pixmap(ctx);
    int code = RenderPagePixmap(ctx, pdf.document(), pageIndex, request.dpi, greyscale, pixmap.receive());
    if (code != kOk) {
        return code;
    }
    // The PNG encoder is handed the pixmap without the request, so the resolution has to be in the
    // pixmap; the JPEG and TIFF writers take it from the request.
    fz_set_pixmap_resolution(ctx, pixmap.get(), request.dpi, request.dpi);
    // Page indexes count from 0 but file names from 1: index 0 with "p%d.png" becomes "p1.png".
    return WritePageImageFile(ctx, pixmap.get(), request, pattern.FileName(pageIndex + 1).c_str());
}

} // namespace

extern "C" KPDFR_API int ReadPdfPagesToImage(const unsigned char* data, long long size, int firstPage,
                                             int pageCount, int dpi, const char* outputPattern,
                                             int jpegQuality, const char* password, bool greyscale) {
    return GuardedCall([&] {
        OutputPattern pattern;
        // Tested before Parse, which also refuses null, so that a missing pattern gives
        // kInvalidArgument and a malformed one kUnsupported.
        if (outputPattern == nullptr || dpi <= 0) {
            return static_cast<int>(kInvalidArgument);
        }
        if (!pattern.Parse(outputPattern)) {
            return static_cast<int>(kUnsupported);
        }
        MupdfSession session;
        OpenedPdf pdf(session.context());
        int code = pdf.OpenMemory(data, size, password);
        PageRange range{};
        if (code == kOk) {
            code = ResolveRange(pdf, firstPage, pageCount, range);
        }
        // A quality outside 1..100 is moved to the nearer end, not refused: 0 becomes 1 and 250
        // becomes 100.
        ImageFileRequest request{pattern.format(),
                                 std::clamp(jpegQuality, kFirstJpegQuality, kLastJpegQuality), dpi};
        // Skipped when opening or the range failed. The first page that fails ends the loop, and
        // files written before it are left in place.
        for (int i = 0; code == kOk && i < range.count; ++i) {
            code = RenderPageToFile(session.context(), pdf, range.first + i, pattern, request, greyscale);
        }
        return code;
    });
}
