/*
 * Encodes a rendered pixmap in the requested format and puts it at a path. PNG and JPEG are
 * encoded whole in memory before WriteWholeFile gets them, while libtiff writes row by row into a
 * ReplacedFile that is committed only when everything succeeded. Failures come back as codes; an
 * error raised by MuPDF's PNG encoder is caught and turned into one.
 */
#include "PageImageFiles.h"

#include "FileBytes.h"
#include "MupdfHandle.h"
#include "MupdfSession.h"
#include "ReaderCodes.h"
#include "ReplacedFile.h"

#include <tiffio.h>
#include <turbojpeg.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace kpdfr {
namespace {

int WritePng(fz_context* ctx, const fz_pixmap* pixmap, const char* path) {
    BufferHandle png(ctx);
    unsigned char* bytes = nullptr;
    size_t length = 0;
    int code = kOk;
    // These are changed inside fz_try and read after it; fz_var keeps their values valid when an
    // error jumps out.
    fz_var(code);
    fz_var(bytes);
    fz_var(length);
    fz_try(ctx) {
        *png.receive() =
            fz_new_buffer_from_pixmap_as_png(ctx, const_cast<fz_pixmap*>(pixmap), fz_default_color_params);
        length = fz_buffer_storage(ctx, png.get(), &bytes);
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kOutputFailed);
    }
    // The bytes still belong to the buffer held by png, which therefore has to live until the file
    // is written.
    return code == kOk ? WriteWholeFile(path, bytes, length) : code;
}

struct TurboJpegDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// TurboJPEG writes a JFIF header without a resolution; readers take the page size from it.
void SetJfifResolution(unsigned char* jpeg, unsigned long length, int dpi) {
    // One past the last byte set below: the unit is byte 13, the two densities are bytes 14 to 17.
    constexpr unsigned long kJfifEnd = 18;
    if (length < kJfifEnd || std::memcmp(jpeg + 6, "JFIF", 5) != 0) {
        return;
    }
    jpeg[13] = 1; // dots per inch
    for (int at : {14, 16}) {
        // High byte first: 300 dpi is stored as 1 and 44.
        jpeg[at] = static_cast<unsigned char>(dpi >> 8);
        jpeg[at + 1] = static_cast<unsigned char>(dpi);
    }
}

int WriteJpeg(const fz_pixmap* pixmap, const ImageFileRequest& request, const char* path) {
    std::unique_ptr<void, TurboJpegDeleter> encoder(tjInitCompress());
    if (!encoder) {
        return kNoMemory;
    }
    bool grey = pixmap->n == 1;
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    // A null jpeg pointer makes TurboJPEG allocate the output itself, hence tjFree on both paths.
    // Colour is kept at full resolution (4:4:4), which avoids fringes around coloured text.
    if (tjCompress2(encoder.get(), pixmap->samples, pixmap->w, static_cast<int>(pixmap->stride), pixmap->h,
                    grey ? TJPF_GRAY : TJPF_RGB, &jpeg, &length, grey ? TJSAMP_GRAY : TJSAMP_444,
                    request.jpegQuality, 0) != 0) {
        tjFree(jpeg);
        return kOutputFailed;
    }
    SetJfifResolution(jpeg, length, request.dpi);
    int code = WriteWholeFile(path, jpeg, length);
    tjFree(jpeg);
    return code;
}

// libtiff's messages would go to stderr; the failing call's result says enough.
int SilenceTiff(TIFF*, void*, const char*, const char*, va_list) {
    // Nonzero tells libtiff that the message is dealt with, so it does not go on to the
    // process-wide handler.
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

bool WriteTiffPixels(TIFF* tiff, const fz_pixmap* pixmap, int dpi) {
    bool grey = pixmap->n == 1;
    // The chain stops at the first tag refused. Order matters: libtiff knows the predictor tag
    // only once the compression is set, and the default strip size is worked out from the width
    // and sample tags before it.
    bool tagged = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pixmap->w)) &&
                  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pixmap->h)) &&
                  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
                  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3) &&
                  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
                  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                  TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
                  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)) &&
                  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
                  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi)) &&
                  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    for (int y = 0; tagged && y < pixmap->h; ++y) {
        if (TIFFWriteScanline(tiff, pixmap->samples + pixmap->stride * y, static_cast<uint32_t>(y), 0) < 0) {
            return false;
        }
    }
    return tagged;
}

int WriteTiff(const fz_pixmap* pixmap, const ImageFileRequest& request, const char* path) {
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    if (!options) {
        return kNoMemory;
    }
    // Set for this one open, so other users of libtiff in the host process keep their own
    // handlers.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), SilenceTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), SilenceTiff, nullptr);
    ReplacedFile file;
    if (!file.Open(path)) {
        return kOutputFailed;
    }
    // libtiff closes the descriptor it is given: it gets a duplicate, the file stays ours to commit.
    int descriptor = dup(fileno(file.file()));
    std::unique_ptr<TIFF, TiffCloser> tiff(
        descriptor < 0 ? nullptr : TIFFFdOpenExt(descriptor, path, "w", options.get()));
    if (!tiff) {
        // When the open fails libtiff has not taken over the duplicate, so it is closed here.
        if (descriptor >= 0) {
            close(descriptor);
        }
        return kOutputFailed;
    }
    // TIFFClose returns nothing; flushing first is what lets a failed last write show up in the
    // result.
    bool written = WriteTiffPixels(tiff.get(), pixmap, request.dpi) && TIFFFlush(tiff.get());
    // Closed before Commit, so that libtiff is done with the file and its duplicate descriptor is
    // gone by then.
    tiff.reset();
    return written && file.Commit() ? kOk : kOutputFailed;
}

} // namespace

int WritePageImageFile(fz_context* ctx, const fz_pixmap* pixmap, const ImageFileRequest& request,
                       const char* path) {
    switch (request.format) {
    case ImageFileFormat::Png:
        return WritePng(ctx, pixmap, path);
    case ImageFileFormat::Jpeg:
        return WriteJpeg(pixmap, request, path);
    case ImageFileFormat::Tiff:
        return WriteTiff(pixmap, request, path);
    }
    // Reached only with a format value outside the enumeration.
    return kUnsupported;
}

} // namespace kpdfr
