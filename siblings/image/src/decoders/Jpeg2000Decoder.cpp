/*
 * Decodes a JPEG 2000 picture with OpenJPEG and delivers it as an 8-bit grey or colour bitmap. The
 * header is read and its size checked before the costly decode, and the components are checked
 * again afterwards, since toBitmap indexes them without checks. Transparency is flattened onto
 * white.
 */
#include "core/Error.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
#include "core/OpjStreams.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <cstring>

namespace kimg {
namespace {

// A JP2 file opens with a box whose type, after 4 length bytes, is "jP  ". Anything else is taken
// as a bare codestream.
bool isJp2File(ByteSpan bytes) {
    return bytes.has(0, 12) && std::memcmp(bytes.data + 4, "jP  ", 4) == 0;
}

// A sample scaled to 8 bits, signed samples moved to the unsigned range.
uint8_t sampleOf(const opj_image_comp_t& component, size_t index) {
    // Examples: 12-bit 4095 is shifted by 4 to 255, 5-bit 16 becomes 16 * 255 / 31 = 131, and
    // signed 8-bit -128 becomes 0.
    int64_t value = component.data[index];
    const uint32_t precision = component.prec;
    if (component.sgnd)
        value += int64_t(1) << (precision - 1);
    if (precision > 8)
        value >>= (precision - 8);
    else if (precision < 8)
        value = value * 255 / ((int64_t(1) << precision) - 1);
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

void checkComponents(const opj_image_t& image) {
    require(image.numcomps >= 1 && image.comps != nullptr, Status::corrupt);
    const uint32_t width = image.comps[0].w, height = image.comps[0].h;
    checkImageSize(width, height);
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        // Subsampled chroma is not upsampled here: every component must cover the full grid.
        require(component.w == width && component.h == height && component.data != nullptr,
                Status::unsupported);
        // This range keeps the shifts in sampleOf valid and its divisor above zero.
        require(component.prec >= 1 && component.prec <= 31, Status::unsupported);
    }
}

// One component is grey, two are grey and alpha, three are colour, and from four on the fourth is
// alpha and the rest are ignored.
Bitmap toBitmap(const opj_image_t& image) {
    const int width = int(image.comps[0].w), height = int(image.comps[0].h);
    const uint32_t count = image.numcomps;
    const bool grey = count < 3;
    const bool alpha = count == 2 || count >= 4;
    Bitmap bitmap = grey ? Bitmap::grey(width, height) : Bitmap::rgb(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const int a = alpha ? sampleOf(image.comps[grey ? 1 : 3], i) : 255;
            auto onWhite = [&](uint8_t v) { return uint8_t((v * a + 255 * (255 - a) + 127) / 255); };
            if (grey) {
                row[x] = onWhite(sampleOf(image.comps[0], i));
                continue;
            }
            row[x * 3] = onWhite(sampleOf(image.comps[2], i));
            row[x * 3 + 1] = onWhite(sampleOf(image.comps[1], i));
            row[x * 3 + 2] = onWhite(sampleOf(image.comps[0], i));
        }
    }
    return bitmap;
}

} // namespace

void decodeJpeg2000(ByteSpan bytes, ImageSink& sink) {
    OpjCodec codec(opj_create_decompress(isJp2File(bytes) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    require(codec != nullptr, Status::noMemory);
    silenceOpjMessages(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    require(opj_setup_decoder(codec.get(), &parameters) == OPJ_TRUE, Status::codec);
    useBudgetedOpjThreads(codec.get());
    // Declared before the stream, so it is destroyed after the stream that reads from it.
    OpjInput input{bytes, 0};
    OpjStream stream = makeOpjInputStream(input);
    opj_image_t* header = nullptr;
    require(opj_read_header(stream.get(), codec.get(), &header) == OPJ_TRUE && header != nullptr,
            Status::corrupt);
    // Takes ownership at once, so the image is freed if a later check fails.
    OpjImage image(header);
    // Subtracting in 64 bits keeps x1 below x0 from wrapping to a huge size.
    checkImageSize(int64_t(image->x1) - image->x0, int64_t(image->y1) - image->y0);
    require(opj_decode(codec.get(), stream.get(), image.get()) == OPJ_TRUE, Status::corrupt);
    require(opj_end_decompress(codec.get(), stream.get()) == OPJ_TRUE, Status::corrupt);
    checkComponents(*image);
    sink.imageCount(1);
    Bitmap bitmap = toBitmap(*image);
    // A colour box with an ICC profile: OpenJPEG hands the profile over with the picture.
    if (image->icc_profile_buf)
        bitmap.embedProfile(profileFor(ByteSpan{image->icc_profile_buf, image->icc_profile_len},
                                       image->numcomps < 3 ? 1 : 3));
    sink.image(std::move(bitmap));
}

} // namespace kimg
