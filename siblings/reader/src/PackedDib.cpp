#include "PackedDib.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kpdfr {
namespace {

constexpr size_t kHeaderSize = 40;
constexpr double kMetresPerInch = 0.0254;
// Grey levels from this value up become white in a bilevel page.
constexpr unsigned char kBilevelThreshold = 128;

struct PixelView {
    const unsigned char* samples;
    ptrdiff_t stride;
    int width;
    int height;
};

void PutLittleEndian(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

size_t RowBytes(int width, int bitsPerPixel) {
    return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

int PaletteSize(int bitsPerPixel) {
    if (bitsPerPixel == 1) {
        return 2;
    }
    return bitsPerPixel == 8 ? 256 : 0;
}

void WriteHeader(unsigned char* out, const PixelView& view, int bitsPerPixel, double dpi) {
    auto pixelsPerMetre = static_cast<uint32_t>(std::lround(dpi / kMetresPerInch));
    PutLittleEndian(out + 0, kHeaderSize, 4);
    PutLittleEndian(out + 4, static_cast<uint32_t>(view.width), 4);
    PutLittleEndian(out + 8, static_cast<uint32_t>(view.height), 4); // positive: rows bottom-up
    PutLittleEndian(out + 12, 1, 2);
    PutLittleEndian(out + 14, static_cast<uint32_t>(bitsPerPixel), 2);
    PutLittleEndian(out + 16, 0, 4); // uncompressed
    PutLittleEndian(out + 20, static_cast<uint32_t>(RowBytes(view.width, bitsPerPixel) * view.height), 4);
    PutLittleEndian(out + 24, pixelsPerMetre, 4);
    PutLittleEndian(out + 28, pixelsPerMetre, 4);
    PutLittleEndian(out + 32, static_cast<uint32_t>(PaletteSize(bitsPerPixel)), 4);
    PutLittleEndian(out + 36, 0, 4);
}

// Grey ramp: entry i is (i, i, i); for two entries that is black and white.
void WritePalette(unsigned char* out, int entries) {
    for (int i = 0; i < entries; ++i) {
        auto level = static_cast<unsigned char>(entries == 2 ? i * 255 : i);
        out[4 * i] = level;
        out[4 * i + 1] = level;
        out[4 * i + 2] = level;
        out[4 * i + 3] = 0;
    }
}

void WriteRow(unsigned char* out, const unsigned char* in, int width, int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        for (int x = 0; x < width; ++x) {
            if (in[x] >= kBilevelThreshold) {
                out[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
        break;
    case 8:
        for (int x = 0; x < width; ++x) {
            out[x] = in[x];
        }
        break;
    case 24:
        std::memcpy(out, in, static_cast<size_t>(width) * 3);
        break;
    default:
        for (int x = 0; x < width; ++x) {
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
}

} // namespace

bool IsSupportedPixelFormat(int bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

std::vector<unsigned char> BuildPackedDib(const fz_pixmap* pixmap, int bitsPerPixel, double dpi) {
    PixelView view{pixmap->samples, pixmap->stride, pixmap->w, pixmap->h};
    size_t rowBytes = RowBytes(view.width, bitsPerPixel);
    size_t paletteBytes = 4 * static_cast<size_t>(PaletteSize(bitsPerPixel));
    std::vector<unsigned char> dib(kHeaderSize + paletteBytes + rowBytes * view.height, 0);
    WriteHeader(dib.data(), view, bitsPerPixel, dpi);
    WritePalette(dib.data() + kHeaderSize, PaletteSize(bitsPerPixel));
    unsigned char* rows = dib.data() + kHeaderSize + paletteBytes;
    for (int y = 0; y < view.height; ++y) {
        const unsigned char* source = view.samples + view.stride * (view.height - 1 - y);
        WriteRow(rows + rowBytes * y, source, view.width, bitsPerPixel);
    }
    return dib;
}

} // namespace kpdfr
