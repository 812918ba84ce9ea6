/*
 * Turns PNG bytes in memory into an image XObject, plus a second one as soft mask while the pixels
 * keep their alpha. libpng's simplified API decodes the whole image into one interleaved buffer;
 * the same bytes are then read again through its classic API for the ICC profile, which the
 * simplified one does not hand out. Alpha is either flattened before anything is written or split
 * off when the two planes are cut from that buffer. A PNG that cannot be decoded or an object that
 * cannot be written gives nullopt, while an unusable profile just leaves a device colour space.
 */
#include "images/PngImageHandler.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "images/IccProfileStream.h"
#include "images/ImageStreamWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace kestrel {

namespace {

// An image of 16384 x 16384 pixels is exactly at this limit and still passes, since the test is
// for more than it.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// The PNG decoded to 8-bit samples, colour or grey, with alpha when the file has any transparency.
struct DecodedPng {
    uint32_t width = 0, height = 0;
    // 3 or 1, without the alpha sample: a pixel takes colourChannels bytes in pixels, plus one
    // when alpha is set.
    int colourChannels = 1;
    bool alpha = false;
    std::vector<uint8_t> pixels; // interleaved, top row first
};

std::optional<DecodedPng> Decode(const uint8_t* bytes, size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        TRACE_LOG("PNGImageHandler::CreateFormXObjectFromPNGFile, cannot read the PNG: %s", image.message);
        return std::nullopt;
    }
    DecodedPng png;
    png.width = image.width;
    png.height = image.height;
    // The flags describe the file's own format, so they are read before image.format is
    // overwritten with the wanted one.
    png.colourChannels = (image.format & PNG_FORMAT_FLAG_COLOR) ? 3 : 1;
    png.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Asking for an 8-bit format leaves the conversions to libpng: a 16-bit grey PNG with tRNS
    // comes out as two bytes a pixel, grey then alpha.
    image.format = (png.colourChannels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY) |
                   (png.alpha ? PNG_FORMAT_FLAG_ALPHA : 0);
    // Tested before the buffer is allocated, as a tiny file can declare huge dimensions. At most
    // 2^28 pixels of 4 bytes remain, 2^30 bytes, which also fits the 32-bit arithmetic of
    // PNG_IMAGE_SIZE.
    if (uint64_t(png.width) * png.height > kMaxPixels) {
        TRACE_LOG("PNGImageHandler::CreateFormXObjectFromPNGFile, image of %u x %u pixels is too large",
                  png.width, png.height);
        png_image_free(&image);
        return std::nullopt;
    }
    try {
        png.pixels.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::bad_alloc&) {
        // The read begun above holds libpng memory until it is finished or freed, so the early
        // returns after it release it.
        png_image_free(&image);
        return std::nullopt;
    }
    // No background is needed because alpha is kept whenever the file has it; a row stride of 0
    // means tightly packed rows, top row first, as WritePlane expects.
    if (!png_image_finish_read(&image, nullptr, png.pixels.data(), 0, nullptr)) {
        TRACE_LOG("PNGImageHandler::CreateFormXObjectFromPNGFile, cannot decode the PNG: %s", image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    return png;
}

// The read position in the caller's bytes. at stays within size, so size - at cannot wrap.
struct PngInput {
    const uint8_t* bytes;
    size_t size, at;
};

// libpng wants exactly count bytes or an error. png_error does not return: it goes through GiveUp
// back to IccProfileOf, so the copy below is not reached with too few bytes.
void ReadInput(png_structp png, png_bytep to, png_size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > input->size - input->at)
        png_error(png, "the data ends early");
    std::memcpy(to, input->bytes + input->at, count);
    input->at += count;
}

// Without a handler of its own libpng would print warnings to stderr.
void IgnoreWarning(png_structp, png_const_charp) {}

// An error handler must not return to libpng. The jump makes setjmp in IccProfileOf yield 1, so
// its block is skipped and the cleanup after it runs.
[[noreturn]] void GiveUp(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The ICC profile of the PNG's iCCP chunk as libpng takes it (a profile it finds unsound is dropped);
// empty when there is none.
std::string IccProfileOf(const uint8_t* bytes, size_t size) {
    std::string profile;
    PngInput input{bytes, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, GiveUp, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by a long jump back here: nothing with a destructor starts after setjmp.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &input, ReadInput);
        // Reads the chunks before the image data, where iCCP has to stand; no pixels are decoded
        // here.
        png_read_info(png, info);
        png_charp name = nullptr;
        int compression = 0;
        png_bytep data = nullptr;
        png_uint_32 length = 0;
        // data belongs to info, so the profile is copied before the structures are destroyed.
        if (png_get_iCCP(png, info, &name, &compression, &data, &length) == PNG_INFO_iCCP && data)
            profile.assign(reinterpret_cast<const char*>(data), length);
    }
    // Reached on success, on a jump and when a structure could not be created.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return profile;
}

// The colour samples composited onto white, the alpha samples dropped.
void FlattenOntoWhite(DecodedPng& png) {
    // Works in place: pixel i is written at i * channels, not beyond its source at i * step, so no
    // unread sample is overwritten.
    const size_t channels = size_t(png.colourChannels), step = channels + 1;
    const size_t pixels = png.pixels.size() / step;
    for (size_t i = 0; i < pixels; ++i) {
        // Adding 127 before dividing by 255 rounds to the nearest value. A sample of 100 with
        // alpha 128 gives (12800 + 255 * 127 + 127) / 255 = 177; alpha 0 gives 255 and alpha 255
        // leaves the sample as it was.
        const int alpha = png.pixels[i * step + channels], cover = 255 - alpha;
        for (size_t c = 0; c < channels; ++c)
            png.pixels[i * channels + c] =
                static_cast<uint8_t>((png.pixels[i * step + c] * alpha + 255 * cover + 127) / 255);
    }
    png.pixels.resize(pixels * channels);
    // WritePlane derives its pixel step from this flag, so it must change together with the
    // buffer.
    png.alpha = false;
}

// colourSpace counts only when no profile is given. The soft mask passes none, since PDF requires
// DeviceGray there.
void WriteSizeAndDepth(ObjectsContext& objects, DictionaryContext& dictionary, const DecodedPng& png,
                       const char* colourSpace, std::optional<ObjectId> profile = std::nullopt) {
    dictionary.WriteKey("Width");
    dictionary.PutIntegerValue(png.width);
    dictionary.WriteKey("Height");
    dictionary.PutIntegerValue(png.height);
    dictionary.WriteKey("BitsPerComponent");
    dictionary.PutIntegerValue(8);
    dictionary.WriteKey("ColorSpace");
    if (profile)
        PutIccBasedColourSpace(objects, *profile);
    else
        dictionary.PutNameValue(colourSpace);
}

// Writes one plane of the decoded samples (the colour bytes, or the alpha byte, of each pixel).
Status WritePlane(ObjectsContext& objects, DictionaryContext& dictionary, const DecodedPng& png, int first,
                  int count) {
    // With RGBA pixels the step is 4: the colours are first 0 and count 3, the mask first 3 and
    // count 1.
    auto stream = objects.OpenStream(&dictionary);
    const int step = png.colourChannels + (png.alpha ? 1 : 0);
    const size_t rowPixels = png.width;
    std::vector<uint8_t> row(rowPixels * count);
    bool written = true;
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t* source = png.pixels.data() + size_t(y) * rowPixels * step;
        for (size_t x = 0; x < rowPixels; ++x)
            std::memcpy(row.data() + x * count, source + x * step + first, count);
        // After a short write the remaining rows are no longer written, but the stream is still
        // closed below before the failure is reported.
        written = written && stream->Stream()->Write(row.data(), row.size()) == row.size();
    }
    const Status closed = objects.CloseStream(*stream);
    return written ? closed : Status::Failure;
}

} // namespace

bool IsReadablePng(const uint8_t* bytes, size_t size) {
    // Decodes the pixels too and throws them away, so a good header over undecodable data is
    // refused, at the full cost of a decode.
    return bytes && size > 0 && Decode(bytes, size).has_value();
}

std::optional<PngImage> CreateImageXObjectFromPNGStream(ObjectsContext& objects, const uint8_t* bytes,
                                                        size_t size, bool softMaskAllowed,
                                                        bool iccVersion4Allowed) {
    if (!bytes || size == 0)
        return std::nullopt;
    auto png = Decode(bytes, size);
    if (!png)
        return std::nullopt;
    // Done before ids are handed out: with alpha cleared, no mask object is reserved and
    // hasSoftMask ends up false.
    if (png->alpha && !softMaskAllowed)
        FlattenOntoWhite(*png);
    // The profile describes the samples as decoded: palettes expand to the colours it describes.
    const std::string profile = IccProfileOf(bytes, size);
    const auto kind = IccProfileKindOf(profile, iccVersion4Allowed);
    std::optional<ObjectId> profileId;
    // A profile whose component count differs from the samples, such as a grey one on an RGB
    // image, is left out and the device space used; failing to write a matching one ends the whole
    // call.
    if (kind && kind->components == png->colourChannels) {
        profileId = WriteIccProfileStream(objects, profile, *kind);
        if (!profileId)
            return std::nullopt;
    }
    // Both ids are reserved first because the image dictionary refers to the mask before the mask
    // is written.
    const ObjectId imageId = objects.NewObjectId();
    const ObjectId maskId = png->alpha ? objects.NewObjectId() : 0;
    DictionaryContext& image = OpenImageDictionary(objects, imageId);
    WriteSizeAndDepth(objects, image, *png, png->colourChannels == 3 ? "DeviceRGB" : "DeviceGray", profileId);
    if (png->alpha) {
        image.WriteKey("SMask");
        image.PutReferenceValue(maskId);
    }
    if (Failed(WritePlane(objects, image, *png, 0, png->colourChannels)))
        return std::nullopt;
    // WritePlane has closed the image's stream by now, so the mask can start as an object of its
    // own.
    if (png->alpha) {
        DictionaryContext& mask = OpenImageDictionary(objects, maskId);
        WriteSizeAndDepth(objects, mask, *png, "DeviceGray");
        if (Failed(WritePlane(objects, mask, *png, png->colourChannels, 1)))
            return std::nullopt;
    }
    PngImage result;
    result.image = ImageXObject{imageId, {png->colourChannels == 3 ? "ImageC" : "ImageB"}};
    // With at most 2^28 pixels and no side of zero, both dimensions fit an int.
    result.width = static_cast<int>(png->width);
    result.height = static_cast<int>(png->height);
    result.hasSoftMask = png->alpha;
    return result;
}

} // namespace kestrel
