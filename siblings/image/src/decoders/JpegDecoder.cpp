#include "core/CmykProfileConversion.h"
#include "core/Diagnostics.h"
#include "core/Error.h"
#include "core/ExifReader.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
#include "core/JpegMarkers.h"
#include "core/JpegResolution.h"
#include "core/LibjpegReader.h"
#include "core/Orientation.h"
#include "core/TurboHandle.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <turbojpeg.h>

#include <algorithm>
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

// CMYK JPEGs are read as Adobe's programs write them, 255 - ink in every sample, whether or not the file
// has Adobe's marker: as libjpeg-based readers (PIL among them) take them, and as a PDF reader shows an
// embedded CMYK JPEG through its inverted Decode array. With a CMYK profile the colours are those of the
// profile, as a colour-managed reader shows the embedded JPEG; without, the inks are simply subtracted.
class CmykToBgr {
public:
    explicit CmykToBgr(ByteSpan profile) : managed_(profile, CmykProfileConversion::Samples::inverted) {}
    void operator()(const uint8_t* cmyk, int width, uint8_t* bgr) const {
        if (managed_.usable()) {
            managed_.convertRow(cmyk, bgr, width);
            return;
        }
        for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
            const int k = cmyk[3];
            bgr[0] = uint8_t((cmyk[2] * k + 127) / 255);
            bgr[1] = uint8_t((cmyk[1] * k + 127) / 255);
            bgr[2] = uint8_t((cmyk[0] * k + 127) / 255);
        }
    }

private:
    CmykProfileConversion managed_;
};

Bitmap decodeCmyk(void* handle, ByteSpan bytes, int width, int height, ByteSpan profile) {
    Bitmap bitmap = Bitmap::rgb(width, height);
    std::vector<uint8_t> cmyk(size_t(width) * size_t(height) * 4);
    requireDecoded(handle, tjDecompress2(handle, bytes.data, bytes.size, cmyk.data(), width, width * 4,
                                         height, TJPF_CMYK, TJFLAG_LIMITSCANS));
    const CmykToBgr toBgr(profile);
    for (int y = 0; y < height; ++y)
        toBgr(cmyk.data() + size_t(y) * size_t(width) * 4, width, bitmap.row(y));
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

// Through libjpeg's own interface, for the files TurboJPEG's simple one refuses (4:1:0 sampling).
Bitmap decodeWithLibjpegInterface(ByteSpan bytes, ByteSpan profile) {
    const LibjpegPicture picture = decodeWithLibjpeg(bytes);
    if (!picture.warning.empty())
        noteRepair("JPEG: damaged data decoded as far as it goes (" + picture.warning + ")");
    const int width = picture.width, height = picture.height;
    const bool grey = picture.components == 1;
    Bitmap bitmap = grey ? Bitmap::grey(width, height) : Bitmap::rgb(width, height);
    const size_t stride = size_t(width) * size_t(picture.components);
    const CmykToBgr cmykToBgr(profile);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = picture.pixels.data() + size_t(y) * stride;
        uint8_t* out = bitmap.row(y);
        if (grey) {
            std::copy(in, in + width, out);
        } else if (picture.components == 4) {
            cmykToBgr(in, width, out);
        } else {
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
    }
    return bitmap;
}

Bitmap decodeWithTurbo(void* handle, ByteSpan bytes, int width, int height, int colourspace,
                       ByteSpan profile) {
    checkImageSize(width, height);
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK)
        return decodeCmyk(handle, bytes, width, height, profile);
    return decodeDirect(handle, bytes, width, height, colourspace == TJCS_GRAY);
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
    const bool turboTakesIt = tjDecompressHeader3(handle.get(), bytes.data, bytes.size, &width, &height,
                                                  &subsampling, &colourspace) == 0;
    sink.imageCount(1);
    const std::vector<uint8_t> icc = joinJpegIccChunks(markers.iccChunks);
    const ByteSpan profile{icc.data(), icc.size()};
    Bitmap bitmap = turboTakesIt ? decodeWithTurbo(handle.get(), bytes, width, height, colourspace, profile)
                                 : decodeWithLibjpegInterface(bytes, profile);
    const Dpi dpi = jpegResolution(markers);
    bitmap.setResolutionDpi(dpi.x, dpi.y);
    // Every decoded page shows the picture as the camera held it.
    Bitmap upright = turnedUpright(std::move(bitmap), readExif(markers.exif).orientation);
    // A grey or RGB profile goes with the picture; a CMYK one has been applied.
    upright.embedProfile(profileFor(profile, upright.bitCount() == 8 ? 1 : 3));
    sink.image(std::move(upright));
}

} // namespace kimg
