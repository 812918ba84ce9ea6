#include "core/Diagnostics.h"
#include "core/Error.h"
#include "core/ExifReader.h"
#include "core/ImageLimits.h"
#include "core/JpegMarkers.h"
#include "core/JpegResolution.h"
#include "core/Orientation.h"
#include "core/TurboHandle.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <turbojpeg.h>

#include <memory>
#include <string>
#include <vector>

namespace kimg {
namespace {

// TurboJPEG reports a truncated or slightly damaged file as a warning after decoding what it could.
void requireDecoded(void* handle, int result) {
    if (result == 0)
        return;
    const std::string message = tjGetErrorStr2(handle);
    if (tjGetErrorCode(handle) != TJERR_WARNING)
        fail(Status::corrupt, message);
    noteRepair("JPEG: damaged data decoded as far as it goes (" + message + ")");
}

void cmykToBgr(const uint8_t* cmyk, int width, bool inverted, uint8_t* bgr) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        // Adobe files store 255 - ink; plain ones store the ink amount.
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        bgr[0] = uint8_t((y * k + 127) / 255);
        bgr[1] = uint8_t((m * k + 127) / 255);
        bgr[2] = uint8_t((c * k + 127) / 255);
    }
}

Bitmap decodeCmyk(void* handle, ByteSpan bytes, int width, int height, bool inverted) {
    Bitmap bitmap = Bitmap::rgb(width, height);
    std::vector<uint8_t> cmyk(size_t(width) * size_t(height) * 4);
    requireDecoded(handle, tjDecompress2(handle, bytes.data, bytes.size, cmyk.data(), width, width * 4,
                                         height, TJPF_CMYK, TJFLAG_LIMITSCANS));
    for (int y = 0; y < height; ++y)
        cmykToBgr(cmyk.data() + size_t(y) * size_t(width) * 4, width, inverted, bitmap.row(y));
    return bitmap;
}

Bitmap decodeDirect(void* handle, ByteSpan bytes, int width, int height, bool grey) {
    Bitmap bitmap = grey ? Bitmap::grey(width, height) : Bitmap::rgb(width, height);
    // The DIB's rows are stored bottom-up: the last picture row comes first in memory.
    uint8_t* firstStored = bitmap.row(height - 1);
    requireDecoded(handle,
                   tjDecompress2(handle, bytes.data, bytes.size, firstStored, width, int(bitmap.stride()),
                                 height, grey ? TJPF_GRAY : TJPF_BGR, TJFLAG_BOTTOMUP | TJFLAG_LIMITSCANS));
    return bitmap;
}

} // namespace

void decodeJpeg(ByteSpan bytes, ImageSink& sink) {
    const JpegMarkers markers = readJpegMarkers(bytes);
    if (!markers.isDecodable())
        fail(Status::unsupported, markers.unsupportedFeature());
    checkImageSize(markers.width, markers.height);
    TurboHandle handle(tjInitDecompress());
    require(handle != nullptr, Status::noMemory);
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data, bytes.size, &width, &height, &subsampling,
                            &colourspace) != 0)
        fail(Status::corrupt, tjGetErrorStr2(handle.get()));
    checkImageSize(width, height);
    sink.imageCount(1);
    Bitmap bitmap = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK
                        ? decodeCmyk(handle.get(), bytes, width, height, markers.hasAdobe)
                        : decodeDirect(handle.get(), bytes, width, height, colourspace == TJCS_GRAY);
    const Dpi dpi = jpegResolution(markers);
    bitmap.setResolutionDpi(dpi.x, dpi.y);
    // Every decoded page shows the picture as the camera held it.
    sink.image(turnedUpright(std::move(bitmap), readExif(markers.exif).orientation));
}

} // namespace kimg
