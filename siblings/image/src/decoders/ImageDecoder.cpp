#include "core/Diagnostics.h"
#include "core/Error.h"
#include "core/FormatSniffer.h"
#include "decoders/Decoders.h"

namespace kimg {

namespace {

struct Decoder {
    const char* name;
    void (*decode)(ByteSpan, ImageSink&);
};

Decoder decoderFor(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return {"JPEG", decodeJpeg};
    case ImageFormat::png:
        return {"PNG", decodePng};
    case ImageFormat::tiff:
        return {"TIFF", decodeTiff};
    case ImageFormat::bmp:
        return {"BMP", decodeBmp};
    case ImageFormat::gif:
        return {"GIF", decodeGif};
    case ImageFormat::webp:
        return {"WebP", decodeWebp};
    case ImageFormat::jpeg2000:
        return {"JPEG 2000", decodeJpeg2000};
    case ImageFormat::pnm:
        return {"PNM", decodePnm};
    case ImageFormat::unknown:
        break;
    }
    fail(Status::unsupported, "unknown image format (not JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000 or PNM)");
}

} // namespace

void decodeImage(ByteSpan bytes, ImageSink& sink) {
    require(bytes.data != nullptr && bytes.size > 0, Status::argument, "no image bytes");
    const Decoder decoder = decoderFor(sniffFormat(bytes));
    try {
        decoder.decode(bytes, sink);
    } catch (const Error& error) {
        if (error.status() == Status::callback)
            throw;
        // Every reason names the format it is about.
        fail(error.status(), std::string(decoder.name) + ": " +
                                 (error.reason().empty() ? statusText(error.status()) : error.reason()));
    }
}

} // namespace kimg
