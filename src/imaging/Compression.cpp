/*
 * Encodes a bitmap for embedding in a PDF and replaces a request that does not suit it by a choice
 * made from its depth. CheckAndEncode runs the whole path: CheckCompression judges the requested
 * code, a refused code becomes the automatic one, and EncodeImage hands the bitmap to the image
 * library. The library delivers its output through EncodedDataWriter, which gets the ImageInfo as
 * its context. encodingType starts as the code passed in and is overwritten where a branch settles
 * on another, so it, not the request, tells how to read the bytes.
 */
#include "imaging/Compression.h"

#include "base/HostLog.h"
#include "imaging/ImageLibraryCallbacks.h"

#include <kestrelimage.h>
#include <kestrelpdf/kestrelpdf.h>

#include <string>

namespace kestrel {

int Jbig2Options(const WriterSettings& settings) {
    return settings.jbig2Lossy ? KIMG_JBIG2_PERCEPTUAL : 0;
}

namespace {

enum TiffSelector { kTiffFax = 8, kTiffLzw = 9, kTiffDeflate = 10 };

int SaveTiff(ImageInfo& info, int selector) {
    return SaveDIBtoOnePageTiff(info.dib, info.dibSize, selector, 0, &info, EncodedDataWriter);
}

int SaveJbig2(ImageInfo& info, const WriterSettings& settings) {
    return SaveDIBToJbig2(info.dib, info.dibSize, Jbig2Options(settings), &info, EncodedDataWriter);
}

// LZW, but Flate in archival output: no part of PDF/A allows LZW.
int SaveLossless(ImageInfo& info, int& encodingType, int pdfOutputType) {
    encodingType = pdfOutputType != 0 ? PDF_COMPRESSION_FLATE : PDF_COMPRESSION_LZW;
    return SaveTiff(info, pdfOutputType != 0 ? kTiffDeflate : kTiffLzw);
}

// Bilevel images get JBIG2 from PDF 1.4 on and fax otherwise. Images above 8 bits and 8-bit greys
// get JPEG. The rest, such as 4-bit images and 8-bit colour palettes, stays lossless, since JPEG
// cannot store a palette.
int EncodeAutomatically(const WriterSettings& settings, ImageInfo& info, int& encodingType) {
    const int bits = info.bitsPerPixel;
    if (bits == 1) {
        if (settings.pdfVersion >= 14) {
            encodingType = PDF_COMPRESSION_JBIG2;
            if (SaveJbig2(info, settings) == KIMG_OK)
                return KIMG_OK;
            HostLog::Write("JBig2 compress failed, change to use Fax compress.");
            // Both encoders fill the same buffer, so whatever the failed one delivered has to go
            // before fax starts.
            info.encodedData.clear();
        }
        encodingType = PDF_COMPRESSION_CCITT_G4;
        return SaveTiff(info, kTiffFax);
    }
    if (bits > 8 || (bits == 8 && info.isGreyPalette)) {
        encodingType = PDF_COMPRESSION_JPEG;
        return SaveDIBtoJPEG(info.dib, info.dibSize, settings.quality == -1 ? 80 : settings.quality, &info,
                             EncodedDataWriter);
    }
    return SaveLossless(info, encodingType, settings.pdfOutputType);
}

// Tells the host that the image got another encoding than it asked for, and why.
void LogCompressionNotApplied(int requested, int check, const ImageInfo& info, int pdfVersion, int used) {
    std::string reason = "unknown compression";
    // The bilevel case has to come first: a 1-bit image also has at most 8 bits and would be
    // reported as a palette image if its two colours are not grey. A 4-bit grey image refused for
    // JPEG reaches the third case and reads "the image has 4 bits per pixel".
    if (check == PDF_ERR_BIT_DEPTH && info.bitsPerPixel == 1)
        reason = "the image is bilevel";
    else if (check == PDF_ERR_BIT_DEPTH && info.bitsPerPixel <= 8 && !info.isGreyPalette)
        reason = "the image has a colour palette";
    else if (check == PDF_ERR_BIT_DEPTH)
        reason = "the image has " + std::to_string(info.bitsPerPixel) + " bits per pixel";
    else if (check == PDF_ERR_PDF_VERSION)
        reason = "PDF " + std::to_string(pdfVersion / 10) + "." + std::to_string(pdfVersion % 10) +
                 " is too low for it";
    HostLog::Write("Compression %d does not apply: %s; compression %d used\n", requested, reason.c_str(),
                   used);
}

} // namespace

int CheckCompression(int code, const ImageInfo& info, int pdfVersion) {
    const int bits = info.bitsPerPixel;
    switch (code) {
    case PDF_COMPRESSION_AUTO:
    case PDF_COMPRESSION_LZW:
    case PDF_COMPRESSION_FLATE:
        return PDF_OK;
    case PDF_COMPRESSION_CCITT_G4:
        return bits == 1 ? PDF_OK : PDF_ERR_BIT_DEPTH;
    case PDF_COMPRESSION_JPEG:
        return bits > 8 || (bits == 8 && info.isGreyPalette) ? PDF_OK : PDF_ERR_BIT_DEPTH;
    case PDF_COMPRESSION_JPEG2000:
        // Versions are ten times the major number plus the minor, so 15 is PDF 1.5, the first with
        // JPEG 2000. The version is tested before the depth: a 4-bit image for PDF 1.4 is refused
        // for its version.
        if (pdfVersion < 15)
            return PDF_ERR_PDF_VERSION;
        return bits >= 8 ? PDF_OK : PDF_ERR_BIT_DEPTH;
    case PDF_COMPRESSION_JBIG2:
        if (pdfVersion < 14)
            return PDF_ERR_PDF_VERSION;
        return bits == 1 ? PDF_OK : PDF_ERR_BIT_DEPTH;
    default:
        return PDF_ERR_COMPRESSION;
    }
}

int EncodeImage(int code, const WriterSettings& settings, ImageInfo& info, int& encodingType) {
    encodingType = code;
    switch (code) {
    case PDF_COMPRESSION_AUTO:
        return EncodeAutomatically(settings, info, encodingType);
    case PDF_COMPRESSION_CCITT_G4:
        return SaveTiff(info, kTiffFax);
    case PDF_COMPRESSION_LZW:
        return SaveLossless(info, encodingType, settings.pdfOutputType);
    case PDF_COMPRESSION_FLATE:
        return SaveTiff(info, kTiffDeflate);
    case PDF_COMPRESSION_JPEG:
        return SaveDIBtoJPEG(info.dib, info.dibSize, settings.quality, &info, EncodedDataWriter);
    case PDF_COMPRESSION_JPEG2000:
        return SaveDIBtoJP2(info.dib, info.dibSize, settings.quality, &info, EncodedDataWriter);
    case PDF_COMPRESSION_JBIG2:
        return SaveJbig2(info, settings);
    default:
        return KIMG_OK;
    }
}

int CheckAndEncode(int code, const WriterSettings& settings, ImageInfo& info, int& encodingType) {
    const int requested = code;
    const int check = CheckCompression(code, info, settings.pdfVersion);
    if (check != PDF_OK)
        code = PDF_COMPRESSION_AUTO;
    const int result = EncodeImage(code, settings, info, encodingType);
    // Logged only after success, when encodingType names the encoding really made. JPEG asked for
    // a 1-bit image at version 17, for example, is refused for its depth, goes the automatic way
    // and is normally logged as JBIG2.
    if (result == KIMG_OK && check != PDF_OK)
        LogCompressionNotApplied(requested, check, info, settings.pdfVersion, encodingType);
    if (result == KIMG_OK)
        return PDF_OK;
    HostLog::Write("EncodeImage failed! error code is %d .\n", result);
    // An encoder may fail after delivering part of its output; clearing keeps a fragment from
    // passing for a finished image.
    info.encodedData.clear();
    return PDF_ERR_ENCODE;
}

} // namespace kestrel
