// The encoding functions of the C interface.
#include "kestrelimage.h"

#include "core/Delivery.h"
#include "core/DibView.h"
#include "core/ExportGuard.h"
#include "encoders/Encoders.h"
#include "exports/BufferHandOff.h"
#include "jbig2/BilevelImage.h"
#include "jbig2/Jbig2StreamWriter.h"

#include <cmath>

using namespace kimg;

namespace {

// Converts dots per inch to dots per metre, an inch being 0.0254 m: 300 dpi gives 11811.02,
// rounded to 11811. Zero and negative input give 0.
uint32_t perMetreOf(int dpi) {
    return dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0;
}

// Any bit besides KIMG_JBIG2_PERCEPTUAL is refused, not ignored, so a mistaken option shows up as
// an argument error.
SymbolOptions symbolOptionsOf(int options) {
    require((options & ~KIMG_JBIG2_PERCEPTUAL) == 0, Status::argument);
    SymbolOptions symbol;
    symbol.perceptual = (options & KIMG_JBIG2_PERCEPTUAL) != 0;
    return symbol;
}

// Selectors other than 8, 9 and 10 fail rather than fall back to a default compression.
TiffCompression tiffCompressionFor(int selector) {
    switch (selector) {
    case 8:
        return TiffCompression::group4;
    case 9:
        return TiffCompression::lzw;
    case 10:
        return TiffCompression::deflate;
    default:
        fail(Status::argument);
    }
}

} // namespace

extern "C" {

KIMG_API int SaveDIBtoJPEG(const unsigned char* dib, size_t dibSize, int quality, void* userData,
                           KimgWriteCallback writer) {
    // Encoding finishes before deliver is entered, since it is one of its arguments, so an
    // encoding error arrives without the writer having been called.
    return guardExport([&] { deliver(writer, userData, encodeJpeg(DibView::parse(dib, dibSize), quality)); });
}

KIMG_API int SaveDIBtoJP2(const unsigned char* dib, size_t dibSize, int quality, void* userData,
                          KimgWriteCallback writer) {
    return guardExport([&] { deliver(writer, userData, encodeJp2(DibView::parse(dib, dibSize), quality)); });
}

KIMG_API int SaveDIBtoOnePageTiff(const unsigned char* dib, size_t dibSize, int selector, int /*reserved*/,
                                  void* userData, KimgWriteCallback writer) {
    return guardExport([&] {
        // Settled before the DIB is parsed, so a bad selector is reported first when both are
        // wrong.
        const TiffCompression compression = tiffCompressionFor(selector);
        deliver(writer, userData, encodeOnePageTiff(DibView::parse(dib, dibSize), compression));
    });
}

KIMG_API int SaveDIBToJbig2(const unsigned char* dib, size_t dibSize, int options, void* userData,
                            KimgWriteCallback writer) {
    return guardExport([&] {
        const DibView view = DibView::parse(dib, dibSize);
        // fromDib accepts 1-bit DIBs only; other depths end in Status::unsupported.
        const BilevelImage image = BilevelImage::fromDib(view);
        deliver(writer, userData,
                writeJbig2Page(image, view.xPerMetre(), view.yPerMetre(), symbolOptionsOf(options)));
    });
}

KIMG_API int SaveBWImageToJBig2(const unsigned char* rows, int width, int height, int bytesPerRow,
                                int /*reserved*/, int options, int xDpi, int yDpi, void* userData,
                                KimgWriteCallback writer) {
    return guardExport([&] {
        // Must be tested while signed: as a size_t, -1 would become a huge stride and pass the
        // minimum check in fromRows.
        require(bytesPerRow > 0, Status::argument);
        const BilevelImage image = BilevelImage::fromRows(rows, width, height, size_t(bytesPerRow));
        deliver(writer, userData,
                writeJbig2Page(image, perMetreOf(xDpi), perMetreOf(yDpi), symbolOptionsOf(options)));
    });
}

KIMG_API int DIBChangeBitDepth(const unsigned char* dib, size_t dibSize, KimgAllocator allocator,
                               void** outDib, size_t* outDibSize, int bitDepth, int /*reserved*/) {
    return guardExport([&] {
        require(outDib != nullptr && outDibSize != nullptr, Status::argument);
        *outDib = nullptr;
        *outDibSize = 0;
        // The allocator is first tested in handOff, after the conversion; on failure the
        // out-values keep the null and 0 set above.
        handOff(convertToGreyDib(DibView::parse(dib, dibSize), bitDepth), allocator, outDib, outDibSize);
    });
}

} // extern "C"
