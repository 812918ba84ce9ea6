/*
 * Validates a device-independent bitmap in memory and presents it in one simple layout. Read
 * checks the header fields and the total size before it stores anything, then either keeps
 * pointing at the caller's bytes or has Normalise build a copy with a plain header. Alpha is
 * flattened in that copy, so the caller's buffer is not changed. Describe may follow only a
 * successful Read, and the pointer it hands out leads into the caller's buffer or this object's
 * copy, so both must outlive its use.
 */
#include "imaging/DibIntake.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kestrel {

namespace {

constexpr uint32_t kCoreHeader = 40;              // BITMAPINFOHEADER
constexpr uint32_t kV4Header = 108;               // BITMAPV4HEADER
constexpr uint32_t kV5Header = 124;               // BITMAPV5HEADER
constexpr uint32_t kUncompressed = 0;             // BI_RGB
constexpr uint32_t kBitFields = 3;                // BI_BITFIELDS
constexpr uint32_t kEmbeddedProfile = 0x4D424544; // PROFILE_EMBEDDED
constexpr uint32_t kImagesIntent = 4;             // LCS_GM_IMAGES
constexpr int32_t kMaxSide = 65535;

// Assembled byte by byte, so neither the alignment of the buffer nor the byte order of the machine
// matters.
uint32_t Le32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t Le16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void PutLe32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// 32-bit bit fields are usable as they are only in the blue, green, red, unused byte order.
bool HasPlainMasks(const uint8_t* masks) {
    return Le32(masks) == 0x00FF0000 && Le32(masks + 4) == 0x0000FF00 && Le32(masks + 8) == 0x000000FF;
}

// Blue, green, red and alpha bytes composited onto white; a picture whose alphas are all zero is taken
// as opaque, as viewers take it.
void FlattenAlpha(uint8_t* pixels, size_t size) {
    bool any = false;
    for (size_t i = 3; i < size && !any; i += 4)
        any = pixels[i] != 0;
    if (!any)
        return;
    // Adding 127 before the division rounds to the nearest value. A channel of 100 with alpha 128
    // gives (12800 + 32385 + 127) / 255 = 177; alpha 255 leaves the channel as it is and alpha 0
    // gives 255, white. The fourth byte is then zeroed, as it is unused in the plain layout.
    for (size_t i = 0; i + 3 < size; i += 4) {
        const int alpha = pixels[i + 3], cover = 255 - alpha;
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * alpha + 255 * cover + 127) / 255);
        pixels[i + 3] = 0;
    }
}

} // namespace

bool ResolutionFromPelsPerMetre(uint32_t xPerMetre, uint32_t yPerMetre, int32_t assumedDpi, int32_t& xDpi,
                                int32_t& yDpi) {
    // One inch is 0.0254 metre: 3780 pixels per metre give 96.01, so 96, and 11811 give 300.
    // Values up to 19 round to 0 and count as missing.
    auto dpi = [](uint32_t perMetre) {
        return static_cast<int32_t>(std::floor(static_cast<double>(perMetre) * 254.0 / 10000.0 + 0.5));
    };
    xDpi = dpi(xPerMetre);
    yDpi = dpi(yPerMetre);
    // One missing axis discards the other too, so the two never mix a measured and an assumed
    // value. A low value, such as 50, is replaced for its own axis only and does not count as
    // assumed.
    if (xDpi == 0 || yDpi == 0) {
        xDpi = yDpi = assumedDpi;
        return true;
    }
    if (xDpi < 72)
        xDpi = 96;
    if (yDpi < 72)
        yDpi = 96;
    return false;
}

int DibIntake::Read(const uint8_t* dib, size_t size, bool keepProfile) {
    *this = DibIntake();
    if (!dib || size < kCoreHeader)
        return PDF_ERR_IMAGE_LOAD;
    const uint32_t headerSize = Le32(dib);
    if ((headerSize != kCoreHeader && headerSize != kV4Header && headerSize != kV5Header) ||
        size < headerSize)
        return PDF_ERR_IMAGE_LOAD;
    const int32_t width = static_cast<int32_t>(Le32(dib + 4));
    // A negative height marks rows stored from the top down. It is widened to 64 bits first,
    // because the magnitude of the lowest 32-bit value does not fit in 32 bits. Only the magnitude
    // is kept here; the sign stays in the header that the encoders get.
    const int64_t height = std::llabs(static_cast<int64_t>(static_cast<int32_t>(Le32(dib + 8))));
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        return PDF_ERR_IMAGE_LOAD;
    const int bits = Le16(dib + 14);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return PDF_ERR_IMAGE_LOAD;
    const uint32_t compression = Le32(dib + 16);
    size_t tableOffset = headerSize;
    if (compression == kBitFields) {
        // The masks follow a 40-byte header and sit inside the larger ones.
        const size_t masksAt = headerSize == kCoreHeader ? kCoreHeader : 40;
        if (bits != 32 || size < masksAt + 12 || !HasPlainMasks(dib + masksAt))
            return PDF_ERR_IMAGE_LOAD;
        if (headerSize == kCoreHeader)
            tableOffset += 12;
    } else if (compression != kUncompressed) {
        return PDF_ERR_IMAGE_LOAD;
    }
    const uint32_t clrUsed = Le32(dib + 32);
    if (bits <= 8 && clrUsed > (1u << bits))
        return PDF_ERR_IMAGE_LOAD;
    if (bits > 8 && clrUsed > 256)
        return PDF_ERR_IMAGE_LOAD;
    // Up to 8 bits, a count of zero means a full table, so 256 entries at 8 bits. Above 8 bits a
    // table is optional, but its entries still have to be skipped to find the pixels.
    const size_t entries = bits <= 8 && clrUsed == 0 ? size_t(1) << bits : clrUsed;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4 words
    // or 16 bytes. With sides up to 65535 the product can pass 32 bits, hence the 64-bit
    // arithmetic.
    const uint64_t stride = (uint64_t(bits) * uint64_t(width) + 31) / 32 * 4;
    const uint64_t pixelBytes = stride * uint64_t(height);
    if (uint64_t(tableOffset) + entries * 4 + pixelBytes > size)
        return PDF_ERR_IMAGE_LOAD;
    source_ = dib;
    sourceSize_ = size;
    width_ = width;
    height_ = static_cast<int32_t>(height);
    bitsPerPixel_ = bits;
    xPerMetre_ = Le32(dib + 24);
    yPerMetre_ = Le32(dib + 28);
    tableEntries_ = entries;
    // An ICC profile that a V5 header embeds (its offset counts from the header).
    const uint64_t profileAt = headerSize == kV5Header ? Le32(dib + 112) : 0;
    const uint64_t profileSize = headerSize == kV5Header ? Le32(dib + 116) : 0;
    const bool profile = keepProfile && headerSize == kV5Header && Le32(dib + 56) == kEmbeddedProfile &&
                         profileSize > 0 && profileAt + profileSize <= size;
    // Already in the wanted layout: copy_ stays empty and Bytes() returns the caller's buffer.
    if (headerSize == kCoreHeader && compression == kUncompressed)
        return PDF_OK;
    const int code =
        Normalise(tableOffset, entries * 4, static_cast<size_t>(pixelBytes),
                  profile ? dib + profileAt : nullptr, profile ? static_cast<size_t>(profileSize) : 0);
    // A V4 or V5 header's alpha mask over the fourth byte: the picture is flattened onto white paper, as
    // the image files with alpha are.
    if (compression == kBitFields && headerSize >= kV4Header && Le32(dib + 52) == 0xFF000000)
        FlattenAlpha(copy_.data() + Le32(copy_.data()) + entries * 4, static_cast<size_t>(pixelBytes));
    return code;
}

int DibIntake::Normalise(size_t tableOffset, size_t tableBytes, size_t pixelBytes, const uint8_t* profile,
                         size_t profileSize) {
    const size_t header = profile ? kV5Header : kCoreHeader;
    // The zero fill matters for the larger header: fields not set below, masks among them, stay
    // zero instead of carrying over values from the source.
    copy_.assign(header + tableBytes + pixelBytes + profileSize, 0);
    std::memcpy(copy_.data(), source_, kCoreHeader);
    // The first 40 bytes are laid out alike in all accepted headers, so size, depth, resolution
    // and colour count carry over. The header size and compression must then be corrected, as any
    // masks are left behind.
    PutLe32(copy_.data(), static_cast<uint32_t>(header));
    PutLe32(copy_.data() + 16, 0);
    std::memcpy(copy_.data() + header, source_ + tableOffset, tableBytes + pixelBytes);
    if (profile) {
        PutLe32(copy_.data() + 56, kEmbeddedProfile);
        PutLe32(copy_.data() + 108, kImagesIntent);
        // The offset counts from the start of the header. For 2 by 2 pixels of 24 bits without a
        // table it is 124 + 16 = 140.
        PutLe32(copy_.data() + 112, static_cast<uint32_t>(header + tableBytes + pixelBytes));
        PutLe32(copy_.data() + 116, static_cast<uint32_t>(profileSize));
        std::memcpy(copy_.data() + header + tableBytes + pixelBytes, profile, profileSize);
    }
    return PDF_OK;
}

void DibIntake::Describe(ImageInfo& info, int32_t assumedDpi) const {
    info.dib = Bytes();
    info.dibSize = Size();
    info.width = width_;
    info.height = height_;
    info.bitsPerPixel = bitsPerPixel_;
    info.stride = static_cast<int32_t>((int64_t(bitsPerPixel_) * width_ + 31) / 32 * 4);
    info.resolutionAssumed =
        ResolutionFromPelsPerMetre(xPerMetre_, yPerMetre_, assumedDpi, info.xDpi, info.yDpi);
    info.components = 3;
    info.isGreyPalette = false;
    if (bitsPerPixel_ > 8)
        return;
    // Holds for both layouts: a bitmap used in place has no masks after its header, and Normalise
    // puts the table directly behind the header it writes.
    const uint8_t* table = Bytes() + Le32(Bytes()); // after the header, whichever it is
    for (size_t i = 0; i < tableEntries_; ++i) {
        const uint8_t* entry = table + i * 4;
        // One entry with unequal blue, green and red makes the whole image colour, leaving the 3
        // components set above. Equal values in any order pass, so an inverted grey table counts
        // as grey.
        if (entry[0] != entry[1] || entry[1] != entry[2])
            return;
    }
    info.components = 1;
    info.isGreyPalette = true;
}

} // namespace kestrel
