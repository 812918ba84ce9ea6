/*
 * Turns a PNG held in memory into one upright bitmap and hands it to the sink. A first pass walks
 * the chunks by hand, so that the size can be checked and the colour type, resolution, profile and
 * Exif data are known before libpng starts. The pixels then come from libpng's simplified reader,
 * through a palette, bilevel or direct path chosen from that header. The three paths share one
 * png_image and end in the same finishing call, which blends transparency onto white. Resolution,
 * rotation and colour profile are applied afterwards, in that order.
 */
#include "core/Error.h"
#include "core/ExifReader.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
#include "core/Orientation.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace kimg {
namespace {

constexpr uint8_t kGreyColourType = 0, kPaletteColourType = 3;

// The two spans are views into the caller's bytes, not copies, so those bytes must outlive the
// header. Resolution stays 0 when the file gives none in metres.
struct PngHeader {
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool hasTransparency = false;
    bool hasColourSpace = false; // gAMA, sRGB or iCCP
    uint32_t xPerMetre = 0, yPerMetre = 0;
    ByteSpan iccChunk; // the iCCP chunk's data: a name, a NUL, the method, the deflated profile
    ByteSpan exif;     // the eXIf chunk's data
};

// The buffer in inflateProfile doubles from 4096, so it reaches this limit exactly, after twelve
// doublings.
constexpr size_t kMaxProfile = size_t(1) << 24;

// The ICC profile of an iCCP chunk; empty when it does not inflate.
std::vector<uint8_t> inflateProfile(ByteSpan chunk) {
    const uint8_t* end =
        static_cast<const uint8_t*>(std::memchr(chunk.data, 0, chunk.size < 80 ? chunk.size : 80));
    // Both the NUL and the method byte after it must lie inside the chunk, or the start computed
    // below would pass its end and the remaining size would wrap around.
    if (!end || size_t(end - chunk.data) + 2 > chunk.size)
        return {};
    const size_t start = size_t(end - chunk.data) + 2; // after the NUL and the method byte
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    std::vector<uint8_t> profile(4096);
    zs.next_in = const_cast<Bytef*>(chunk.data + start);
    zs.avail_in = uInt(chunk.size - start);
    int result = Z_OK;
    // Runs while inflate makes progress. Truncated input ends it with an error code, and a profile
    // that fills the largest buffer leaves through the break with Z_OK.
    while (result == Z_OK) {
        if (zs.total_out == profile.size()) {
            if (profile.size() >= kMaxProfile)
                break;
            profile.resize(profile.size() * 2);
        }
        // Resizing may move the buffer, so the output pointer is worked out afresh from the bytes
        // written so far.
        zs.next_out = profile.data() + zs.total_out;
        zs.avail_out = uInt(profile.size() - zs.total_out);
        result = inflate(&zs, Z_NO_FLUSH);
    }
    // Anything but a complete stream is dropped whole, so a partial profile is never returned.
    profile.resize(result == Z_STREAM_END ? zs.total_out : 0);
    inflateEnd(&zs);
    return profile;
}

// Reads IHDR, pHYs, tRNS and iCCP from the chunks before the image data and eXIf from any, before
// libpng allocates anything.
PngHeader readHeader(ByteSpan bytes) {
    // The 25 bytes are the whole IHDR chunk: length, type, 13 data bytes and CRC. labelledAsSrgb
    // relies on this check when it copies the first 33 bytes.
    require(bytes.has(8, 25) && std::memcmp(bytes.data + 12, "IHDR", 4) == 0, Status::corrupt);
    PngHeader header;
    header.width = bytes.be32(16);
    header.height = bytes.be32(20);
    header.bitDepth = bytes.at(24);
    header.colourType = bytes.at(25);
    size_t at = 8;
    bool seenData = false;
    // Twelve bytes are a chunk's length, type and CRC around its data. A chunk whose data runs
    // past the end stops the walk without an error, leaving libpng to judge the file.
    while (bytes.has(at, 12)) {
        const size_t length = bytes.be32(at);
        const uint8_t* type = bytes.data + at + 4;
        if (!bytes.has(at + 8, length))
            break;
        if (std::memcmp(type, "eXIf", 4) == 0 && !header.exif.data) // before or after the image data
            header.exif = ByteSpan{bytes.data + at + 8, length};
        seenData = seenData || std::memcmp(type, "IDAT", 4) == 0;
        if (seenData) {
            at += 12 + length;
            continue;
        }
        if (std::memcmp(type, "tRNS", 4) == 0)
            header.hasTransparency = true;
        if (std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 ||
            std::memcmp(type, "iCCP", 4) == 0)
            header.hasColourSpace = true;
        if (std::memcmp(type, "iCCP", 4) == 0)
            header.iccChunk = ByteSpan{bytes.data + at + 8, length};
        // The ninth data byte, at offset 16 from the chunk's start, is the unit; 1 means metres.
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && bytes.at(at + 16) == 1) {
            header.xPerMetre = bytes.be32(at + 8);
            header.yPerMetre = bytes.be32(at + 12);
        }
        at += 12 + length;
    }
    return header;
}

// libpng's simplified reader takes unlabelled 16-bit samples as linear light and gamma-encodes them on
// the way to 8 bits, which brightens ordinary files. Labelling the copy sRGB (what viewers assume for
// unlabelled files) makes the conversion a plain rescale.
std::vector<uint8_t> labelledAsSrgb(ByteSpan bytes) {
    static const uint8_t kChunk[] = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
    std::vector<uint8_t> copy(bytes.data, bytes.data + 33); // signature and IHDR
    copy.insert(copy.end(), std::begin(kChunk), std::end(kChunk));
    // A chunk's CRC covers type and data but not the length, hence the skip of four bytes and the
    // count of five.
    const uLong crc = crc32(0, kChunk + 4, 5);
    for (int shift = 24; shift >= 0; shift -= 8)
        copy.push_back(uint8_t(crc >> shift));
    copy.insert(copy.end(), bytes.data + 33, bytes.data + bytes.size);
    return copy;
}

// Releases libpng's state on every way out of decodePng, including when a failed read throws.
struct ImageFree {
    png_image* image;
    ~ImageFree() { png_image_free(image); }
};

const png_color kWhite = {255, 255, 255};

void finish(png_image& image, void* buffer, png_int_32 rowStride, void* colourMap) {
    png_color background = kWhite;
    if (png_image_finish_read(&image, &background, buffer, rowStride, colourMap) == 0)
        fail(Status::corrupt, image.message);
}

// Rows stored bottom-up: libpng writes them from the end of the buffer with a negative stride.
Bitmap decodeDirect(png_image& image, bool grey) {
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
    Bitmap bitmap = grey ? Bitmap::grey(int(image.width), int(image.height))
                         : Bitmap::rgb(int(image.width), int(image.height));
    // With a negative stride libpng still expects the lowest address of the buffer, which in a
    // bottom-up bitmap is the last picture row.
    finish(image, bitmap.row(int(image.height) - 1), -png_int_32(bitmap.stride()), nullptr);
    return bitmap;
}

// Reads one grey byte per pixel, then packs eight to a byte, leftmost pixel in the highest bit: x
// = 10 sets 0x20 in byte 1. Bits are only ever set, so the rows must start as zero.
Bitmap decodeBilevel(png_image& image) {
    image.format = PNG_FORMAT_GRAY;
    const int width = int(image.width), height = int(image.height);
    std::vector<uint8_t> grey(size_t(width) * size_t(height));
    finish(image, grey.data(), png_int_32(width), nullptr);
    Bitmap bitmap = Bitmap::bilevel(width, height, false); // PNG grey 0 is black
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        for (int x = 0; x < width; ++x)
            if (grey[size_t(y) * size_t(width) + size_t(x)] >= 128)
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return bitmap;
}

Bitmap decodePalette(png_image& image) {
    image.format = PNG_FORMAT_RGB_COLORMAP;
    const int width = int(image.width), height = int(image.height);
    std::vector<uint8_t> indices(size_t(width) * size_t(height));
    std::vector<uint8_t> colourMap(256 * 4);
    finish(image, indices.data(), png_int_32(width), colourMap.data());
    // The count is filled in by the finishing call above, so it can't be read earlier.
    const int entries =
        int(image.colormap_entries > 0 && image.colormap_entries <= 256 ? image.colormap_entries : 256);
    const int bits = entries <= 16 ? 4 : 8;
    Bitmap bitmap(width, height, bits, entries);
    for (int i = 0; i < entries; ++i)
        bitmap.setPaletteEntry(
            i, {colourMap[size_t(i) * 3], colourMap[size_t(i) * 3 + 1], colourMap[size_t(i) * 3 + 2]});
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = indices.data() + size_t(y) * size_t(width);
        uint8_t* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            // An index outside the palette becomes 0, which also keeps it within four bits when
            // two pixels share a byte; there the even x takes the high half.
            const uint8_t index = in[x] < entries ? in[x] : 0;
            if (bits == 8)
                row[x] = index;
            else
                row[x >> 1] |= (x & 1) ? index : uint8_t(index << 4);
        }
    }
    return bitmap;
}

} // namespace

void decodePng(ByteSpan bytes, ImageSink& sink) {
    const PngHeader header = readHeader(bytes);
    checkImageSize(header.width, header.height);
    // Declared out here because libpng reads from this memory until the pixels are finished.
    std::vector<uint8_t> labelled;
    if (header.bitDepth == 16 && !header.hasColourSpace) {
        labelled = labelledAsSrgb(bytes);
        bytes = ByteSpan{labelled.data(), labelled.size()};
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageFree release{&image};
    if (png_image_begin_read_from_memory(&image, bytes.data, bytes.size) == 0)
        fail(Status::corrupt, image.message);
    sink.imageCount(1);
    Bitmap bitmap = [&] {
        if (header.colourType == kPaletteColourType)
            return decodePalette(image);
        if (header.colourType == kGreyColourType && header.bitDepth == 1 && !header.hasTransparency)
            return decodeBilevel(image);
        return decodeDirect(image, (image.format & PNG_FORMAT_FLAG_COLOR) == 0);
    }();
    bitmap.setResolution(header.xPerMetre, header.yPerMetre);
    bitmap = turnedUpright(std::move(bitmap), readExif(header.exif).orientation);
    if (header.iccChunk.data) {
        const std::vector<uint8_t> profile = inflateProfile(header.iccChunk);
        // Bit 2 marks colour: types 0 and 4 are grey, while 2, 3 and 6 take a three-channel
        // profile, palettes included.
        const bool grey = (header.colourType & 2) == 0; // grey and grey with alpha
        bitmap.embedProfile(profileFor(ByteSpan{profile.data(), profile.size()}, grey ? 1 : 3));
    }
    sink.image(std::move(bitmap));
}

} // namespace kimg
