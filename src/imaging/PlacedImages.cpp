#include "imaging/PlacedImages.h"

#include "base/JsonText.h"
#include "content/DrawingStyle.h"
#include "images/ImageLibraryBuffers.h"
#include "imaging/ClusteredPage.h"
#include "imaging/Compression.h"
#include "imaging/DibIntake.h"
#include "imaging/ImageDrawing.h"
#include "imaging/ImageLibraryCallbacks.h"
#include "imaging/ImageLibraryMessages.h"
#include "imaging/ImagePageWriter.h"
#include "imaging/WriterSettings.h"

#include <kestrelimage.h>
#include <kestrelpdf/kestrelpdf.h>

#include <memory>
#include <optional>

namespace kestrel {

namespace {

// Encodes an in-memory bitmap into info; the bitmap may be released once this returns.
int EncodeDib(ImagePageWriter& writer, const uint8_t* dib, size_t dibSize, int compression, ImageInfo& info,
              int& encodingType) {
    DibIntake intake;
    if (const int read = intake.Read(dib, dibSize); read != PDF_OK)
        return read;
    const WriterSettings& settings = writer.Settings();
    intake.Describe(info, settings.defaultResolution);
    const int result = CheckAndEncode(compression, settings, info, encodingType);
    info.dib = nullptr;
    info.dibSize = 0;
    return result;
}

// The JPEG pass-through rule: only when the writer's own compression leaves JPEG as it is, and, under
// jpegMode 0, only for JPEGs without EXIF data. Gives the orientation to draw with.
bool PassThroughOrientation(const WriterSettings& settings, const uint8_t* bytes, size_t size,
                            int& orientation) {
    orientation = 0;
    if ((settings.compression != PDF_COMPRESSION_AUTO && settings.compression != PDF_COMPRESSION_JPEG) ||
        settings.jpegMode == 2)
        return false;
    int format = KIMG_FORMAT_UNKNOWN;
    if (kestrFindMemoryFormatStream(bytes, size, &format) != KIMG_OK || format != KIMG_FORMAT_JPEG)
        return false;
    int hasExif = 0;
    IfJPEGHaveExifInfo(bytes, size, &hasExif);
    if (settings.jpegMode == 1 && hasExif)
        GetJPEGExifData(bytes, size, nullptr, nullptr, nullptr, &orientation);
    if (settings.jpegMode == 0 && hasExif)
        return false;
    // The structure only: readers take damage inside the coded data as the decoders would, and finding
    // it would decode every JPEG.
    if (CheckJPEGStructure(bytes, size) == KIMG_OK)
        return true;
    LogImageLibraryMessage(kNotPassedThrough);
    return false;
}

// The colour-clustered layers of the bitmap in the placement's box, when the placement asks for them
// ("layers": true) and is not turned; none when it does not, or the bitmap is bilevel.
std::optional<int> DrawLayers(ImagePageWriter& writer, PDFPage& page, const char* placementJson,
                              const uint8_t* dib, size_t dibSize) {
    const auto item = json::Parse(placementJson ? placementJson : "");
    if (!item || !json::Boolean(json::Member(*item, "layers")).value_or(false))
        return std::nullopt;
    const auto style = ReadDrawingStyle(*item, DrawingStyle::Kind::Image, writer.Settings().pdfOutputType);
    if (!style || style->rotate != 0)
        return std::nullopt;
    return DrawClusteredImage(writer, page, placementJson, style->x, style->y, style->imageWidth,
                              style->imageHeight, dib, dibSize);
}

} // namespace

int AddDibToPage(ImagePageWriter& writer, PDFPage& page, const char* placementJson, const uint8_t* dib,
                 size_t dibSize, int compression) {
    if (const auto layered = DrawLayers(writer, page, placementJson, dib, dibSize))
        return *layered;
    ImageInfo info;
    int encodingType = 0;
    if (const int encoded = EncodeDib(writer, dib, dibSize, compression, info, encodingType);
        encoded != PDF_OK)
        return encoded;
    return DrawPlacedImage(writer, &page, placementJson, info, encodingType);
}

int AddEncodedImageToPage(ImagePageWriter& writer, PDFPage& page, const char* placementJson,
                          const uint8_t* bytes, size_t size, int compression) {
    if (!bytes || size == 0)
        return PDF_ERR_IMAGE_LOAD;
    ImageInfo info;
    if (PassThroughOrientation(writer.Settings(), bytes, size, info.orientation)) {
        info.borrowedData = bytes;
        info.borrowedSize = size;
        return DrawPlacedImage(writer, &page, placementJson, info, PDF_COMPRESSION_JPEG);
    }
    void* decoded = nullptr;
    size_t decodedSize = 0;
    if (loadOnepageImageFromMem(bytes, size, 0, 0, DecodeAllocator, &decoded, &decodedSize) != KIMG_OK ||
        !decoded) {
        LogImageLibraryMessage(kDecodingFailed);
        ReleaseDecodedBuffer(decoded);
        return PDF_ERR_IMAGE_LOAD;
    }
    LogImageLibraryMessage(kImageRepaired);
    DecodedBuffer dib(decoded);
    int encodingType = 0;
    const int encoded = EncodeDib(writer, static_cast<const uint8_t*>(dib.get()), decodedSize, compression,
                                  info, encodingType);
    dib.reset();
    if (encoded != PDF_OK)
        return encoded;
    return DrawPlacedImage(writer, &page, placementJson, info, encodingType);
}

} // namespace kestrel
