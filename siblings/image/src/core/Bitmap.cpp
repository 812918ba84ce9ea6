/*
 * Builds a packed DIB in one byte vector and edits its header in place. The constructor fixes the
 * layout of header, colour table and rows; palette, resolution and profile are then written into
 * the same bytes. The header's own size field tells later calls where the table starts and whether
 * a profile is already embedded.
 */
#include "core/Bitmap.h"

#include "core/Error.h"
#include "core/ImageLimits.h"

#include <cmath>

namespace kimg {
namespace {

void putLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, v);
    putLe16(p + 2, v >> 16);
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Written as !(dpi > 0) so that NaN also gives 0, unknown. 300 dpi gives 11811 per metre.
uint32_t dpiToPerMetre(double dpi) {
    if (!(dpi > 0) || dpi > 1e6)
        return 0;
    return uint32_t(dpi / 0.0254 + 0.5);
}

} // namespace

// Rounds the row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 16 bytes.
size_t dibStride(int width, int bitCount) {
    return (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
}

Bitmap::Bitmap(int width, int height, int bitCount, int paletteEntries)
    : width_(width), height_(height), bitCount_(bitCount) {
    checkImageSize(width, height);
    stride_ = dibStride(width, bitCount);
    pixelOffset_ = 40 + size_t(paletteEntries) * 4;
    // The zero fill also sets the fields not written below, such as compression and resolution.
    bytes_.assign(pixelOffset_ + stride_ * size_t(height), 0);
    uint8_t* h = bytes_.data();
    putLe32(h, 40);
    putLe32(h + 4, uint32_t(width));
    putLe32(h + 8, uint32_t(height));
    putLe16(h + 12, 1);
    putLe16(h + 14, uint32_t(bitCount));
    putLe32(h + 20, uint32_t(stride_ * size_t(height)));
    putLe32(h + 32, uint32_t(paletteEntries));
}

Bitmap Bitmap::grey(int width, int height) {
    Bitmap bitmap(width, height, 8, 256);
    for (int i = 0; i < 256; ++i)
        bitmap.setPaletteEntry(i, {uint8_t(i), uint8_t(i), uint8_t(i)});
    return bitmap;
}

Bitmap Bitmap::bilevel(int width, int height, bool zeroIsWhite) {
    Bitmap bitmap(width, height, 1, 2);
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    bitmap.setPaletteEntry(0, zeroIsWhite ? white : black);
    bitmap.setPaletteEntry(1, zeroIsWhite ? black : white);
    return bitmap;
}

void Bitmap::setPaletteEntry(int index, Rgb colour) {
    const size_t table = le32(bytes_.data()); // after the header, whichever it is
    // With 256 entries the rows start at 1064: index 255 lands at 1060 and passes, 256 is refused.
    // A bitmap without a table refuses every index.
    require(index >= 0 && table + size_t(index) * 4 < pixelOffset_, Status::argument);
    uint8_t* entry = bytes_.data() + table + size_t(index) * 4;
    entry[0] = colour.blue;
    entry[1] = colour.green;
    entry[2] = colour.red;
    entry[3] = 0;
}

void Bitmap::setResolution(uint32_t xPerMetre, uint32_t yPerMetre) {
    putLe32(bytes_.data() + 24, xPerMetre);
    putLe32(bytes_.data() + 28, yPerMetre);
}

void Bitmap::setResolutionDpi(double xDpi, double yDpi) {
    setResolution(dpiToPerMetre(xDpi), dpiToPerMetre(yDpi));
}

void Bitmap::embedProfile(const std::vector<uint8_t>& profile) {
    if (profile.empty() || le32(bytes_.data()) != 40)
        return;
    constexpr size_t kV5 = 124;
    constexpr uint32_t kEmbedded = 0x4D424544; // PROFILE_EMBEDDED, 'MBED'
    constexpr uint32_t kImages = 4;            // LCS_GM_IMAGES
    // Inserting behind the first 40 bytes keeps their fields in place and moves table and rows by
    // 84, so row pointers taken earlier no longer hold.
    bytes_.insert(bytes_.begin() + 40, kV5 - 40, 0);
    pixelOffset_ += kV5 - 40;
    uint8_t* h = bytes_.data();
    putLe32(h, uint32_t(kV5));
    putLe32(h + 56, kEmbedded);
    putLe32(h + 108, kImages);
    // The size before the profile is appended is the profile's offset.
    putLe32(h + 112, uint32_t(bytes_.size())); // from the start of the header
    putLe32(h + 116, uint32_t(profile.size()));
    bytes_.insert(bytes_.end(), profile.begin(), profile.end());
}

uint32_t Bitmap::xPerMetre() const {
    return le32(bytes_.data() + 24);
}

uint32_t Bitmap::yPerMetre() const {
    return le32(bytes_.data() + 28);
}

} // namespace kimg
