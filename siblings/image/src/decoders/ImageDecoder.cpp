#include "core/Error.h"
#include "core/FormatSniffer.h"
#include "decoders/Decoders.h"

namespace kimg {

void decodeImage(ByteSpan bytes, ImageSink& sink) {
    require(bytes.data != nullptr && bytes.size > 0, Status::argument);
    switch (sniffFormat(bytes)) {
    case ImageFormat::jpeg:
        return decodeJpeg(bytes, sink);
    case ImageFormat::png:
        return decodePng(bytes, sink);
    case ImageFormat::tiff:
        return decodeTiff(bytes, sink);
    case ImageFormat::bmp:
        return decodeBmp(bytes, sink);
    case ImageFormat::gif:
        return decodeGif(bytes, sink);
    case ImageFormat::webp:
        return decodeWebp(bytes, sink);
    case ImageFormat::jpeg2000:
        return decodeJpeg2000(bytes, sink);
    case ImageFormat::pnm:
        return decodePnm(bytes, sink);
    case ImageFormat::unknown:
        break;
    }
    fail(Status::unsupported);
}

} // namespace kimg
