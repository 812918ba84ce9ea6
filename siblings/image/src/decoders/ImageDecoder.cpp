/*
 * Chooses a decoder by the signature of the data and runs it so that its errors name the format.
 * decodeImage works on bytes in memory. decodeImageFile looks ahead in the file, streams PNM and
 * plain BMP, and otherwise loads the rest and passes it to decodeImage.
 */
#include "core/ByteInput.h"
#include "core/Diagnostics.h"
#include "core/Error.h"
#include "core/FileInput.h"
#include "core/FormatSniffer.h"
#include "decoders/Decoders.h"

namespace kimg {

namespace {

// Gives decodePnm the signature that Decoder needs. decodeImageFile also compares against this
// function to recognise PNM.
void decodePnmBytes(ByteSpan bytes, ImageSink& sink) {
    MemoryInput input(bytes);
    decodePnm(input, sink);
}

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
        return {"PNM", decodePnmBytes};
    case ImageFormat::unknown:
        break;
    }
    fail(Status::unsupported, "unknown image format (not JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000 or PNM)");
}

// Runs a decoder so that every reason it fails with names the format it is about.
template <typename Decode> void decodeNamed(const char* name, Decode&& decode) {
    try {
        decode();
    } catch (const Error& error) {
        // Callback errors are passed on unchanged, as they do not concern the format. For others
        // an empty reason is replaced by the status text.
        if (error.status() == Status::callback)
            throw;
        fail(error.status(), std::string(name) + ": " +
                                 (error.reason().empty() ? statusText(error.status()) : error.reason()));
    }
}

// Enough leading bytes for every signature.
constexpr size_t kSignatureBytes = 32;

} // namespace

void decodeImage(ByteSpan bytes, ImageSink& sink) {
    require(bytes.data != nullptr && bytes.size > 0, Status::argument, "no image bytes");
    const Decoder decoder = decoderFor(sniffFormat(bytes));
    decodeNamed(decoder.name, [&] { decoder.decode(bytes, sink); });
}

void decodeImageFile(FileInput& file, ImageSink& sink) {
    const Decoder decoder = decoderFor(sniffFormat(file.ahead(kSignatureBytes)));
    // PNM samples and plain BMP rows are read straight into the bitmap's rows; the other decoders take
    // the whole file.
    if (decoder.decode == decodePnmBytes) {
        decodeNamed(decoder.name, [&] { decodePnm(file, sink); });
        return;
    }
    // Stays false for BMP files that the one-pass reader declines. It has then taken nothing from
    // the file, so readRest below still returns it from the first byte.
    bool decoded = false;
    if (decoder.decode == decodeBmp)
        decodeNamed(decoder.name, [&] { decoded = decodeBmpInOnePass(file, sink); });
    if (decoded)
        return;
    const auto bytes = file.readRest();
    decodeImage(ByteSpan{bytes->data(), bytes->size()}, sink);
}

} // namespace kimg
