// The metadata functions of the C interface.
#include "kestrelimage.h"

#include "core/Diagnostics.h"
#include "core/Error.h"
#include "core/ExifReader.h"
#include "core/ExportGuard.h"
#include "core/FormatSniffer.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
#include "core/JpegMarkers.h"
#include "core/JpegResolution.h"
#include "core/JpegStructure.h"
#include "core/LibjpegReader.h"
#include "exports/BufferHandOff.h"

#include <cmath>

using namespace kimg;

namespace {

// The sniff comes first so that other formats are reported as unsupported instead of as a damaged
// JPEG. By default damage is an error; GetJPEGHeaders asks for JpegDamage::endsHeaders instead.
JpegMarkers markersOf(const unsigned char* bytes, size_t size, JpegDamage damage = JpegDamage::fails) {
    const ByteSpan span{bytes, size};
    require(sniffFormat(span) == ImageFormat::jpeg, Status::unsupported, "not a JPEG");
    try {
        return readJpegMarkers(span, damage);
    } catch (const Error& error) {
        // Keeps the status and only puts the JPEG prefix before the reason, so callers still see
        // the original kind of error.
        fail(error.status(), "JPEG: " + error.reason());
    }
}

// What a JPEG to embed as it is must be, short of decoding its coded data: one this library decodes,
// whose markers run in order to the end of the image.
JpegMarkers intactMarkers(const unsigned char* bytes, size_t size) {
    // The checks build on one another: markers must be readable before the image can be judged
    // decodable, and its dimensions are checked before the structure is examined.
    const JpegMarkers markers = markersOf(bytes, size);
    if (!markers.isDecodable())
        fail(Status::unsupported, "JPEG: " + markers.unsupportedFeature());
    checkImageSize(markers.width, markers.height);
    if (const std::string damage = jpegStructureDamage(ByteSpan{bytes, size}); !damage.empty())
        fail(Status::corrupt, "JPEG: " + damage);
    return markers;
}

// Null means the caller does not want this value, which makes each output passed through here
// optional.
template <class T> void store(T* out, T value) {
    if (out)
        *out = value;
}

} // namespace

extern "C" {

KIMG_API int kestrFindMemoryFormatStream(const unsigned char* bytes, size_t size, int* outFormat) {
    return guardExport([&] {
        require(outFormat != nullptr, Status::argument);
        *outFormat = static_cast<int>(sniffFormat(ByteSpan{bytes, size}));
    });
}

KIMG_API int IfJPEGHaveExifInfo(const unsigned char* bytes, size_t size, int* outHasExif) {
    return guardExport([&] {
        // The result is set to 0 before parsing, so an input that fails still leaves a defined
        // answer beside the error status.
        require(outHasExif != nullptr, Status::argument);
        *outHasExif = 0;
        *outHasExif = markersOf(bytes, size).exif.size > 0 ? 1 : 0;
    });
}

KIMG_API int GetJPEGExifData(const unsigned char* bytes, size_t size, void* /*reserved1*/,
                             void* /*reserved2*/, void* /*reserved3*/, int* outOrientation) {
    return guardExport([&] {
        require(outOrientation != nullptr, Status::argument);
        *outOrientation = 1;
        // Orientations below 1 are reported as 1, the same value that is stored up front for input
        // that fails to parse.
        const int orientation = readExif(markersOf(bytes, size).exif).orientation;
        *outOrientation = orientation >= 1 ? orientation : 1;
    });
}

KIMG_API int GetJPEGMetaData(const unsigned char* bytes, size_t size, int* outWidth, int* outHeight,
                             int* outBitsPerPixel, int* outXDpi, int* outYDpi, int* outIsProgressive) {
    return guardExport([&] {
        // Every check runs before the first store, so a failing call leaves the caller's values as
        // they were.
        const JpegMarkers markers = intactMarkers(bytes, size);
        // libjpeg's complaints about the coded data itself, which only decoding it finds.
        if (const std::string complaint = libjpegComplaint(ByteSpan{bytes, size}); !complaint.empty())
            fail(Status::corrupt, "JPEG: damaged coded data (" + complaint + ")");
        const Dpi dpi = jpegResolution(markers);
        store(outWidth, markers.width);
        store(outHeight, markers.height);
        // Counts 8 bits a component: 1 component gives 8, 3 give 24.
        store(outBitsPerPixel, markers.components * 8);
        store(outXDpi, int(std::lround(dpi.x)));
        store(outYDpi, int(std::lround(dpi.y)));
        store(outIsProgressive, markers.isProgressive() ? 1 : 0);
    });
}

KIMG_API int CheckJPEGStructure(const unsigned char* bytes, size_t size) {
    // Only success or failure matters here; unlike GetJPEGMetaData, this does not ask libjpeg
    // about the coded data.
    return guardExport([&] { intactMarkers(bytes, size); });
}

KIMG_API int GetJPEGHeaders(const unsigned char* bytes, size_t size, KimgJpegHeaders* outHeaders,
                            KimgAllocator allocator, void** outProfile, size_t* outProfileSize) {
    return guardExport([&] {
        require(outHeaders != nullptr, Status::argument);
        *outHeaders = KimgJpegHeaders{};
        store(outProfile, static_cast<void*>(nullptr));
        store(outProfileSize, size_t(0));
        const JpegMarkers markers = markersOf(bytes, size, JpegDamage::endsHeaders);
        const Dpi dpi = jpegResolution(markers);
        const int orientation = readExif(markers.exif).orientation;
        *outHeaders = KimgJpegHeaders{markers.width, markers.height, markers.components,
                                      dpi.x,         dpi.y,          orientation >= 1 ? orientation : 1};
        // Passing none of the three skips the profile. Passing some but not all fails in handOff,
        // though only for an image that has a profile, and by then outHeaders is already filled.
        if (allocator || outProfile || outProfileSize)
            if (const std::vector<uint8_t> profile = joinJpegIccChunks(markers.iccChunks); !profile.empty())
                handOff(profile, allocator, outProfile, outProfileSize);
    });
}

KIMG_API const char* kimgLastMessage(void) {
    return lastMessage().c_str();
}

} // extern "C"
