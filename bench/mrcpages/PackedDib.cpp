/*
 * Builds the bitmap in one zeroed buffer: header, optional grey table, then the pixel rows. Fields
 * and bytes that are not written, such as the compression field and the row padding, rely on that
 * initial zero.
 */
#include "PackedDib.h"

namespace {

// Here width counts bytes, lowest first, whatever the byte order of the machine.
void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::vector<uint8_t> MakePackedDib(const NetpbmImage& image, int dpi) {
    const int bits = image.channels * 8;
    // Rounds the row up to whole 32-bit words: 5 RGB pixels are 120 bits, so 4 words or 16 bytes.
    const size_t stride = (static_cast<size_t>(image.width) * bits + 31) / 32 * 4;
    const size_t tableBytes = image.channels == 1 ? 256 * 4 : 0;
    const size_t rowsAt = 40 + tableBytes;
    std::vector<uint8_t> dib(rowsAt + stride * image.height, 0);
    // 300 dpi becomes 11811.
    const auto pixelsPerMetre = static_cast<uint32_t>(dpi * 39.37 + 0.5);
    PutLittleEndian(dib, 0, 40, 4);
    PutLittleEndian(dib, 4, static_cast<uint32_t>(image.width), 4);
    PutLittleEndian(dib, 8, static_cast<uint32_t>(image.height), 4);
    PutLittleEndian(dib, 12, 1, 2);
    PutLittleEndian(dib, 14, static_cast<uint32_t>(bits), 2);
    PutLittleEndian(dib, 20, static_cast<uint32_t>(stride * image.height), 4);
    PutLittleEndian(dib, 24, pixelsPerMetre, 4);
    PutLittleEndian(dib, 28, pixelsPerMetre, 4);
    if (tableBytes) {
        PutLittleEndian(dib, 32, 256, 4);
        for (uint32_t level = 0; level < 256; ++level) {
            // Repeats the level in blue, green and red and leaves the fourth byte 0.
            PutLittleEndian(dib, 40 + level * 4, level * 0x010101u, 4);
        }
    }
    for (int y = 0; y < image.height; ++y) {
        // The top picture row goes last in the buffer.
        uint8_t* row = &dib[rowsAt + stride * static_cast<size_t>(image.height - 1 - y)];
        const uint8_t* source = &image.samples[static_cast<size_t>(y) * image.width * image.channels];
        if (image.channels == 1) {
            std::copy(source, source + image.width, row);
            continue;
        }
        for (int x = 0; x < image.width; ++x) {
            // Swaps red and blue, as the DIB stores BGR.
            row[x * 3] = source[x * 3 + 2];
            row[x * 3 + 1] = source[x * 3 + 1];
            row[x * 3 + 2] = source[x * 3];
        }
    }
    return dib;
}
