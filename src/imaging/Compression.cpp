#include "imaging/Compression.h"

#include "imaging/ImageLibraryCallbacks.h"
#include "interface/HostLog.h"

#include <kestrelimage.h>
#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

namespace {

enum TiffSelector { kTiffFax = 8, kTiffLzw = 9, kTiffDeflate = 10 };

int SaveTiff(ImageInfo& info, int selector) {
    return SaveDIBtoOnePageTiff(info.dib, info.dibSize, selector, 0, &info, EncodedDataWriter);
}

int SaveJbig2(ImageInfo& info) {
    return SaveDIBToJbig2(info.dib, info.dibSize, 0, &info, EncodedDataWriter);
}

int EncodeAutomatically(int pdfVersion, ImageInfo& info, int& encodingType, int quality, int pdfOutputType) {
    const int bits = info.bitsPerPixel;
    if (bits == 1) {
        if (pdfVersion >= 14) {
            encodingType = kEncodingJbig2;
            if (SaveJbig2(info) == 0)
                return 0;
            HostLog::Write("JBig2 compress failed, change to use Fax compress.");
            info.encodedData.clear();
        }
        encodingType = kEncodingFax;
        return SaveTiff(info, kTiffFax);
    }
    if (bits > 8 || (bits == 8 && info.isGreyPalette)) {
        encodingType = kEncodingJpeg;
        return SaveDIBtoJPEG(info.dib, info.dibSize, quality == -1 ? 80 : quality, &info, EncodedDataWriter);
    }
    if (bits == 8 && pdfOutputType != 0) {
        encodingType = kEncodingFlate;
        return SaveTiff(info, kTiffDeflate);
    }
    encodingType = kEncodingLzw;
    return SaveTiff(info, kTiffLzw);
}

} // namespace

int CheckCompression(int code, const ImageInfo& info, int pdfVersion) {
    const int bits = info.bitsPerPixel;
    switch (code) {
    case kEncodingAutomatic:
    case kEncodingLzw:
    case kEncodingFlate:
        return PDF_OK;
    case kEncodingFax:
        return bits == 1 ? PDF_OK : PDF_ERR_BIT_DEPTH;
    case kEncodingJpeg:
        return bits > 8 || (bits == 8 && info.isGreyPalette) ? PDF_OK : PDF_ERR_BIT_DEPTH;
    case kEncodingJpeg2000:
        if (pdfVersion < 15)
            return PDF_ERR_PDF_VERSION;
        return bits >= 8 ? PDF_OK : PDF_ERR_BIT_DEPTH;
    case kEncodingJbig2:
        if (pdfVersion < 14)
            return PDF_ERR_PDF_VERSION;
        return bits == 1 ? PDF_OK : PDF_ERR_BIT_DEPTH;
    default:
        return PDF_ERR_COMPRESSION;
    }
}

int EncodeImage(int code, int pdfVersion, ImageInfo& info, int& encodingType, int quality,
                int pdfOutputType) {
    encodingType = code;
    switch (code) {
    case kEncodingAutomatic:
        return EncodeAutomatically(pdfVersion, info, encodingType, quality, pdfOutputType);
    case kEncodingFax:
        return SaveTiff(info, kTiffFax);
    case kEncodingLzw:
        return SaveTiff(info, kTiffLzw);
    case kEncodingFlate:
        return SaveTiff(info, kTiffDeflate);
    case kEncodingJpeg:
        return SaveDIBtoJPEG(info.dib, info.dibSize, quality, &info, EncodedDataWriter);
    case kEncodingJpeg2000:
        return SaveDIBtoJP2(info.dib, info.dibSize, quality, &info, EncodedDataWriter);
    case kEncodingJbig2:
        return SaveJbig2(info);
    default:
        return 0;
    }
}

int CheckAndEncode(int code, int pdfVersion, ImageInfo& info, int& encodingType, int quality,
                   int pdfOutputType) {
    if (CheckCompression(code, info, pdfVersion) != PDF_OK)
        code = kEncodingAutomatic;
    const int result = EncodeImage(code, pdfVersion, info, encodingType, quality, pdfOutputType);
    if (result == 0)
        return PDF_OK;
    HostLog::Write("EncodeImage failed! error code is %d .\n", result);
    info.encodedData.clear();
    return PDF_ERR_ENCODE;
}

} // namespace kestrel
