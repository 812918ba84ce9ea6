/*
 * Unpacks a packed DIB held in a string into tightly packed rows, top first, for the OCR engine.
 * ReadDibPixels checks the header and the sizes before it touches out, so a refused image leaves
 * out as it was. After that each pixel is found as a blue-green-red triple, in the row or in the
 * colour table, and written as one grey byte or as RGB.
 */
#include "DibPixels.h"

#include <cstdint>
#include <cstdlib>

namespace kpdf {

namespace {

// Builds the value from the highest byte down, so 28 00 00 00 (hex) reads as 40 on any host. The
// caller makes sure the bytes exist.
uint32_t Little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

// Rounds to the nearest whole dpi, so a stored 299.9994 becomes 300. The result is given a pointer
// into pixels, so this object has to outlive its use.
kestrelocr::Bitmap DibPixels::Bitmap(int assumedDpi) const {
    const double dpi = yDpi > 0 ? yDpi : assumedDpi;
    return {pixels.data(), width, height, bytesPerPixel, width * bytesPerPixel, static_cast<int>(dpi + 0.5)};
}

bool ReadDibPixels(const std::string& dib, DibPixels& out) {
    if (dib.size() < 40)
        return false;
    const uint32_t headerSize = Little(dib, 0, 4);
    const int32_t width = static_cast<int32_t>(Little(dib, 4, 4));
    const int32_t rawHeight = static_cast<int32_t>(Little(dib, 8, 4));
    const int bits = static_cast<int>(Little(dib, 14, 2));
    if (headerSize < 40 || headerSize > dib.size() || width <= 0 || width > 65535 || rawHeight == 0 ||
        std::abs(rawHeight) > 65535 || Little(dib, 16, 4) != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const int height = std::abs(rawHeight);
    const bool topDown = rawHeight < 0;
    uint32_t colours = bits <= 8 ? Little(dib, 32, 4) : 0;
    // A count of 0 means a full table, and one too large for the depth is treated the same way.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = 1u << bits;
    const size_t table = headerSize;
    const size_t rows = table + size_t(colours) * 4;
    // Rows are padded to 32 bits: 10 pixels at 1 bit take 4 bytes, 3 pixels at 24 bits take 12.
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    // Dividing the bytes left by the stride avoids a product of height and stride that could
    // overflow.
    if (rows > dib.size() || (dib.size() - rows) / stride < size_t(height))
        return false;
    bool grey = true;
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t entry = table + i * 4;
        grey = grey && dib[entry] == dib[entry + 1] && dib[entry + 1] == dib[entry + 2];
    }
    out = DibPixels();
    out.width = width;
    out.height = height;
    out.bytesPerPixel = bits <= 8 && grey ? 1 : 3;
    // The header counts pixels per metre: 11811 * 0.0254 is about 300 dpi.
    out.xDpi = Little(dib, 24, 4) * 0.0254;
    out.yDpi = Little(dib, 28, 4) * 0.0254;
    out.pixels.resize(size_t(width) * height * out.bytesPerPixel);
    const auto* bytes = reinterpret_cast<const unsigned char*>(dib.data());
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bytes + rows + stride * size_t(topDown ? y : height - 1 - y);
        unsigned char* target = out.pixels.data() + size_t(y) * width * out.bytesPerPixel;
        for (int x = 0; x < width; ++x) {
            const unsigned char* bgr = nullptr;
            if (bits == 24 || bits == 32) {
                bgr = row + size_t(x) * (bits / 8);
            } else {
                // The leftmost pixel sits in the high bits: at 4 bits, x = 0 shifts by 4 and x = 1
                // by 0.
                const int shift = 8 - bits - (x * bits) % 8;
                const unsigned index = (row[size_t(x) * bits / 8] >> shift) & ((1u << bits) - 1);
                // An index past the table falls back to entry 0, which keeps the read inside the
                // table.
                bgr = bytes + table + size_t(index < colours ? index : 0) * 4;
            }
            if (out.bytesPerPixel == 1) {
                target[x] = bgr[0];
            } else {
                target[3 * x] = bgr[2];
                target[3 * x + 1] = bgr[1];
                target[3 * x + 2] = bgr[0];
            }
        }
    }
    return true;
}

} // namespace kpdf
