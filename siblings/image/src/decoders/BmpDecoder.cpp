/*
 * Decodes a BMP into a Bitmap and hands it to the sink, by two entry points that share readHeader.
 * That function checks the header against the size limits and works out palette, channel masks and
 * pixel offset, and the row code then relies on those checks. decodeBmp has the whole file in
 * memory and expands run-length data or converts stored rows. decodeBmpInOnePass reads from the
 * file itself and returns false, before it has told the sink anything, for layouts it does not
 * take. Stored rows normally run bottom to top, so the code that reads them turns the row number
 * round unless the header says topDown.
 */
#include "core/Error.h"
#include "core/FileInput.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kimg {
namespace {

// Values of the header's compression field; readHeader refuses others as unsupported.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr size_t kFileHeader = 14;

// Position and width of one colour channel inside a pixel value. The constructor counts the zeros
// below the lowest run of ones (shift) and then the length of that run (bits): 0x7C00 gives shift
// 10 and bits 5.
struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0, bits = 0;

    explicit ChannelMask(uint32_t m = 0) : mask(m) {
        if (!m)
            return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
    }
    uint8_t extract(uint32_t pixel) const {
        // An empty mask would make maximum 0 and the division below would fail.
        if (!bits)
            return 0;
        const uint32_t value = (pixel & mask) >> shift;
        // Shifting a 32-bit value by 32 is undefined, so a full-width mask gets its maximum
        // written out.
        const uint32_t maximum = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // Stretches the channel to 0..255, rounding down: with 5 bits, 31 gives 255 and 16 gives
        // 16 * 255 / 31 = 131. The 64-bit product keeps wide channels from overflowing.
        return uint8_t(uint64_t(value) * 255 / maximum);
    }
};

// What readHeader learned, in checked form: height is positive, with the stored sign moved to
// topDown, and pixelOffset counts from the start of the file.
struct BmpHeader {
    int width = 0, height = 0, bitCount = 0;
    bool topDown = false;
    uint32_t compression = kRgb, xPerMetre = 0, yPerMetre = 0;
    ChannelMask red, green, blue, alpha; // alpha: only in bit-field bitmaps that give its mask
    std::vector<Rgb> palette;
    size_t pixelOffset = 0;
    ByteSpan profile;             // embedded by a V5 header
    bool profileEmbedded = false; // the V5 header says so, whether or not the bytes hold the profile
};

void readMasks(ByteSpan bytes, size_t at, BmpHeader& header) {
    require(bytes.has(at, 12), Status::corrupt);
    header.red = ChannelMask(bytes.le32(at));
    header.green = ChannelMask(bytes.le32(at + 4));
    header.blue = ChannelMask(bytes.le32(at + 8));
}

// Layouts for pixels without masks of their own: 5 bits a channel at 16 bits, 8 bits a channel
// otherwise. The top bit or top byte is left out and does not count as alpha.
void setDefaultMasks(BmpHeader& header) {
    if (header.bitCount == 16) {
        header.red = ChannelMask(0x7C00);
        header.green = ChannelMask(0x03E0);
        header.blue = ChannelMask(0x001F);
    } else {
        header.red = ChannelMask(0xFF0000);
        header.green = ChannelMask(0x00FF00);
        header.blue = ChannelMask(0x0000FF);
    }
}

// Entries are stored blue, green, red, while Rgb is filled red first. A fourth byte, where
// entrySize is 4, is skipped.
void readPalette(ByteSpan bytes, size_t at, size_t entries, size_t entrySize, BmpHeader& header) {
    require(bytes.has(at, entries * entrySize), Status::corrupt);
    for (size_t i = 0; i < entries; ++i) {
        const size_t e = at + i * entrySize;
        header.palette.push_back({bytes.at(e + 2), bytes.at(e + 1), bytes.at(e)});
    }
}

// The header from the file's first bytes; fileSize is the length of the whole file.
BmpHeader readHeader(ByteSpan bytes, size_t fileSize) {
    // The 14-byte file header and the smallest info header, 12 bytes, must be there before the
    // size field can be read.
    require(bytes.has(0, kFileHeader + 12), Status::corrupt);
    BmpHeader header;
    const uint32_t infoSize = bytes.le32(kFileHeader);
    const size_t info = kFileHeader;
    size_t paletteEntrySize = 4;
    if (infoSize == 12) { // OS/2 core header
        header.width = bytes.le16(info + 4);
        // Read as signed, so that a negative height means top-down here as in the longer headers.
        header.height = int16_t(bytes.le16(info + 6));
        header.bitCount = bytes.le16(info + 10);
        paletteEntrySize = 3;
    } else {
        // From here on the fields below offset 40 can be read without a further check, because the
        // whole info header is known to be present.
        require(infoSize >= 40 && infoSize <= 1024 && bytes.has(info, infoSize), Status::corrupt);
        header.width = int32_t(bytes.le32(info + 4));
        const int32_t height = int32_t(bytes.le32(info + 8));
        // INT32_MIN has no positive counterpart, so std::abs below would overflow on it.
        require(height != INT32_MIN, Status::tooLarge);
        header.height = height;
        header.bitCount = bytes.le16(info + 14);
        header.compression = bytes.le32(info + 16);
        header.xPerMetre = bytes.le32(info + 24);
        header.yPerMetre = bytes.le32(info + 28);
    }
    header.topDown = header.height < 0;
    header.height = std::abs(header.height);
    checkImageSize(header.width, header.height);
    const int bits = header.bitCount;
    require(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32,
            Status::unsupported);
    const uint32_t c = header.compression;
    const bool masked = c == kBitFields || c == kAlphaBitFields;
    require(c == kRgb || (c == kRle8 && bits == 8) || (c == kRle4 && bits == 4) ||
                (masked && (bits == 16 || bits == 32)),
            Status::unsupported);
    // Moves past the headers, masks and palette as they are read; at the end it is the earliest
    // place where pixels can start.
    size_t paletteAt = info + infoSize;
    setDefaultMasks(header);
    if (masked) {
        // The colour masks sit at the same offset whether they follow a 40-byte header or are part
        // of a longer one. Only in the first case do they push back what comes next.
        readMasks(bytes, info + 40, header);
        if (infoSize == 40)
            paletteAt += c == kAlphaBitFields ? 16 : 12;
        // The alpha mask follows the colour masks: in the V3 and later headers, or after a 40-byte one
        // with BI_ALPHABITFIELDS.
        if ((infoSize >= 56 || c == kAlphaBitFields) && bytes.has(info + 52, 4))
            header.alpha = ChannelMask(bytes.le32(info + 52));
    }
    if (bits <= 8) {
        const uint32_t clrUsed = infoSize >= 40 ? bytes.le32(info + 32) : 0;
        // Zero means a full palette, and a count too large for the depth is taken the same way: at
        // 4 bits, 0 and 500 both give 16 entries, while 10 gives 10.
        const size_t entries = clrUsed == 0 || clrUsed > (1u << bits) ? size_t(1) << bits : clrUsed;
        readPalette(bytes, paletteAt, entries, paletteEntrySize, header);
        paletteAt += entries * paletteEntrySize;
    }
    constexpr uint32_t kEmbedded = 0x4D424544; // PROFILE_EMBEDDED
    if (infoSize >= 124 && bytes.le32(info + 56) == kEmbedded) {
        // Set before the range check, because `bytes` may be just the head of the file with the
        // profile beyond it. decodeBmpInOnePass uses the flag to leave such files to decodeBmp.
        header.profileEmbedded = true;
        // The profile offset counts from the info header, not from the start of the file.
        const size_t at = info + bytes.le32(info + 112), length = bytes.le32(info + 116);
        if (bytes.has(at, length))
            header.profile = ByteSpan{bytes.data + at, length};
    }
    const uint32_t offBits = bytes.le32(10);
    // An offset that points into the headers or palette, or past the end of the file, is replaced
    // by the first byte after them. A 24-bit file with a 40-byte header and offset 0 gets 14 + 40
    // = 54.
    header.pixelOffset = offBits >= paletteAt && offBits < fileSize ? offBits : paletteAt;
    return header;
}

// Expands RLE4 / RLE8 data into one index per pixel, top row first. Data that ends early leaves the
// rest of the picture at index 0.
std::vector<uint8_t> expandRle(ByteSpan bytes, const BmpHeader& header) {
    const int width = header.width, height = header.height;
    std::vector<uint8_t> indices(size_t(width) * size_t(height), 0);
    const bool four = header.compression == kRle4;
    int x = 0, y = 0; // y counts rows from the first stored (bottom) row
    auto put = [&](uint8_t index) {
        // Pixels outside the picture are dropped while x still advances, so a run that is too long
        // is clipped at the right edge and does not wrap into the next row.
        if (x < width && y < height)
            indices[size_t(header.topDown ? y : height - 1 - y) * size_t(width) + size_t(x)] = index;
        ++x;
    };
    size_t at = header.pixelOffset;
    while (bytes.has(at, 2) && y < height) {
        const uint8_t count = bytes.at(at), value = bytes.at(at + 1);
        at += 2;
        if (count > 0) {
            // An RLE4 run alternates the two halves of its byte, high half first: count 5 with
            // value 0x3A gives 3, A, 3, A, 3.
            for (int i = 0; i < count; ++i)
                put(four ? uint8_t(i & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (!bytes.has(at, 2))
                break;
            // A delta moves right and up without painting; the pixels it passes keep index 0.
            x += bytes.at(at);
            y += bytes.at(at + 1);
            at += 2;
        } else { // a literal run of `value` pixels, padded to 16 bits
            // Two RLE4 pixels share a byte, rounded up: 5 pixels take 3 bytes, and the padding
            // step below then moves on by 4. The check covers the data without the padding, so a
            // last run that lacks its pad byte is still accepted.
            const size_t dataBytes = four ? (size_t(value) + 1) / 2 : value;
            if (!bytes.has(at, dataBytes))
                break;
            for (int i = 0; i < value; ++i) {
                const uint8_t b = bytes.at(at + size_t(four ? i / 2 : i));
                put(four ? uint8_t(i & 1 ? b & 15 : b >> 4) : b);
            }
            at += (dataBytes + 1) & ~size_t(1);
        }
    }
    return indices;
}

// Keeps the file's own bit depth, which lets uncompressed rows be copied without repacking.
Bitmap makePaletteBitmap(const BmpHeader& header) {
    Bitmap bitmap(header.width, header.height, header.bitCount, int(header.palette.size()));
    for (size_t i = 0; i < header.palette.size(); ++i)
        bitmap.setPaletteEntry(int(i), header.palette[i]);
    return bitmap;
}

Bitmap decodeRle(ByteSpan bytes, const BmpHeader& header) {
    const std::vector<uint8_t> indices = expandRle(bytes, header);
    Bitmap bitmap = makePaletteBitmap(header);
    for (int y = 0; y < header.height; ++y) {
        uint8_t* row = bitmap.row(y);
        const uint8_t* in = indices.data() + size_t(y) * size_t(header.width);
        for (int x = 0; x < header.width; ++x) {
            // At 4 bits the even pixel goes into the high half of the byte. The halves are joined
            // with |=, which needs the row to start out as zeros.
            if (header.bitCount == 8)
                row[x] = in[x];
            else
                row[x >> 1] |= (x & 1) ? uint8_t(in[x] & 15) : uint8_t(in[x] << 4);
        }
    }
    return bitmap;
}

// Reads a little-endian pixel of 16 or 32 bits; any other bitCount is treated as 32, so 24-bit
// rows must not come here.
uint32_t maskedPixel(const uint8_t* in, int x, int bitCount) {
    if (bitCount == 16)
        return uint32_t(in[x * 2] | in[x * 2 + 1] << 8);
    return uint32_t(in[x * 4]) | uint32_t(in[x * 4 + 1]) << 8 | uint32_t(in[x * 4 + 2]) << 16 |
           uint32_t(in[x * 4 + 3]) << 24;
}

// Whether the alpha mask is in use: writers that fill it with zeros mean an opaque picture, as viewers
// take it.
bool hasAlpha(ByteSpan bytes, const BmpHeader& header, size_t stride) {
    // The scan below stops at the first pixel with a non-zero alpha. It reads rows without range
    // checks, so the caller must have checked the pixel data's extent first.
    if (!header.alpha.bits || header.bitCount < 16)
        return false;
    for (int y = 0; y < header.height; ++y) {
        const uint8_t* in = bytes.data + header.pixelOffset + size_t(y) * stride;
        for (int x = 0; x < header.width; ++x)
            if (header.alpha.extract(maskedPixel(in, x, header.bitCount)) != 0)
                return true;
    }
    return false;
}

// Writes one row as blue, green, red. 24-bit pixels are already in that order and are copied;
// 16-bit and 32-bit ones go through the masks.
void convertMaskedRow(const uint8_t* in, const BmpHeader& header, bool alpha, uint8_t* bgr) {
    for (int x = 0; x < header.width; ++x, bgr += 3) {
        if (header.bitCount == 24) {
            bgr[0] = in[x * 3];
            bgr[1] = in[x * 3 + 1];
            bgr[2] = in[x * 3 + 2];
            continue;
        }
        const uint32_t pixel = maskedPixel(in, x, header.bitCount);
        // Transparency is flattened onto white paper, as for every other format.
        const int a = alpha ? header.alpha.extract(pixel) : 255, cover = 255 - a;
        // The 127 rounds to nearest: blue 100 at alpha 128 gives (12800 + 32385 + 127) / 255 =
        // 177. With alpha 255 the channel comes out unchanged.
        bgr[0] = uint8_t((header.blue.extract(pixel) * a + 255 * cover + 127) / 255);
        bgr[1] = uint8_t((header.green.extract(pixel) * a + 255 * cover + 127) / 255);
        bgr[2] = uint8_t((header.red.extract(pixel) * a + 255 * cover + 127) / 255);
    }
}

Bitmap decodeUncompressed(ByteSpan bytes, const BmpHeader& header) {
    const size_t stride = dibStride(header.width, header.bitCount);
    // This one check covers the row reads below and those in hasAlpha.
    require(bytes.has(header.pixelOffset, stride * size_t(header.height)), Status::corrupt);
    Bitmap bitmap =
        header.bitCount <= 8 ? makePaletteBitmap(header) : Bitmap::rgb(header.width, header.height);
    const bool alpha = hasAlpha(bytes, header, stride);
    for (int y = 0; y < header.height; ++y) {
        const int stored = header.topDown ? y : header.height - 1 - y;
        const uint8_t* in = bytes.data + header.pixelOffset + size_t(stored) * stride;
        if (header.bitCount <= 8) {
            // Copies the stored row with its padding, which needs the bitmap's rows to be at least
            // stride bytes long.
            std::copy(in, in + stride, bitmap.row(y));
            continue;
        }
        convertMaskedRow(in, header, alpha, bitmap.row(y));
    }
    return bitmap;
}

} // namespace

void decodeBmp(ByteSpan bytes, ImageSink& sink) {
    const BmpHeader header = readHeader(bytes, bytes.size);
    sink.imageCount(1);
    const bool rle = header.compression == kRle8 || header.compression == kRle4;
    Bitmap bitmap = rle ? decodeRle(bytes, header) : decodeUncompressed(bytes, header);
    bitmap.setResolution(header.xPerMetre, header.yPerMetre);
    bitmap.embedProfile(profileFor(header.profile, 3));
    sink.image(std::move(bitmap));
}

// Uncompressed rows the bitmap holds as they are stored (palette indices, or 24-bit BGR), from a file
// whose header is within its first bytes and that embeds no profile: read in one pass straight into
// the bitmap's rows, so that the file is never held next to them.
bool decodeBmpInOnePass(FileInput& file, ImageSink& sink) {
    constexpr size_t kHead = size_t(1) << 16;
    const size_t fileSize = file.remaining();
    const ByteSpan head = file.ahead(kHead);
    // The head is large enough for what readHeader needs here: 14 bytes, an info header of at most
    // 1024 and a palette of at most 256 * 4. The true file size is passed so that the pixel offset
    // is judged against the whole file.
    const BmpHeader header = readHeader(head, fileSize);
    if (header.compression != kRgb || (header.bitCount != 24 && header.bitCount > 8) ||
        header.profileEmbedded || header.pixelOffset > head.size)
        return false;
    // The choice must be made before this call: after a false return the caller runs decodeBmp,
    // which announces the count itself.
    sink.imageCount(1);
    const size_t stride = dibStride(header.width, header.bitCount);
    // pixelOffset lies within the head by the check above, so the subtraction cannot wrap.
    require(fileSize - header.pixelOffset >= stride * size_t(header.height), Status::corrupt);
    // Reads past the headers and palette to bring the file to the first stored row.
    std::vector<uint8_t> skipped(header.pixelOffset);
    file.read(skipped.data(), skipped.size());
    Bitmap bitmap =
        header.bitCount <= 8 ? makePaletteBitmap(header) : Bitmap::rgb(header.width, header.height);
    // The part of a row that holds pixels: a 24-bit row 5 pixels wide has 15 bytes in a stride of
    // 16, so one byte is cleared below. For palette rows it equals the stride and nothing is
    // cleared.
    const size_t pixelBytes = header.bitCount == 24 ? size_t(header.width) * 3 : stride;
    for (int stored = 0; stored < header.height; ++stored) {
        uint8_t* row = bitmap.row(header.topDown ? stored : header.height - 1 - stored);
        file.read(row, stride);
        // The bitmap's own padding is zero, as decodeUncompressed leaves it.
        std::fill(row + pixelBytes, row + stride, uint8_t(0));
    }
    bitmap.setResolution(header.xPerMetre, header.yPerMetre);
    sink.image(std::move(bitmap));
    return true;
}

} // namespace kimg
