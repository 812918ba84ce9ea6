#include "PackedDib.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kpdfr {
namespace {

constexpr size_t kHeaderSize = 40;
constexpr double kMetresPerInch = 0.0254;
// Grey levels from this value up become white in a bilevel page.
constexpr unsigned char kBilevelThreshold = 128;

void PutLittleEndian(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

int PaletteSize(int bitsPerPixel) {
    if (bitsPerPixel == 1) {
        return 2;
    }
    return bitsPerPixel == 8 ? 256 : 0;
}

void WriteHeader(unsigned char* out, int width, int height, int bitsPerPixel, double dpi) {
    auto pixelsPerMetre = static_cast<uint32_t>(std::lround(dpi / kMetresPerInch));
    PutLittleEndian(out + 0, kHeaderSize, 4);
    PutLittleEndian(out + 4, static_cast<uint32_t>(width), 4);
    PutLittleEndian(out + 8, static_cast<uint32_t>(height), 4); // positive: rows bottom-up
    PutLittleEndian(out + 12, 1, 2);
    PutLittleEndian(out + 14, static_cast<uint32_t>(bitsPerPixel), 2);
    PutLittleEndian(out + 16, 0, 4); // uncompressed
    PutLittleEndian(out + 20, static_cast<uint32_t>(DibRowBytes(width, bitsPerPixel) * height), 4);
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

#if defined(__x86_64__) || defined(__i386__)
// Five pixels per shuffle; the sixteenth byte lands on the next pixel, which is rewritten after it.
__attribute__((target("ssse3"))) int SwapRedAndBlueSsse3(unsigned char* out, const unsigned char* in,
                                                         int width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int x = 0;
    for (; x + 6 <= width; x += 5) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}
#endif

// Red-green-blue pixels to blue-green-red: the hot loop of handing a page over (a byte loop takes
// about a fifth of the rendering time of a text page; a shuffle a twentieth).
void SwapRedAndBlue(unsigned char* out, const unsigned char* in, int width) {
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        x = SwapRedAndBlueSsse3(out, in, width);
    }
#endif
    for (; x < width; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
    }
}

// Writes one row of a 1-bit DIB from grey pixels or of a 32-bit DIB from RGB pixels, padding zeroed.
void ConvertRow(unsigned char* out, size_t rowBytes, const unsigned char* in, int width, int bitsPerPixel) {
    if (bitsPerPixel == 1) {
        std::memset(out, 0, rowBytes);
        for (int x = 0; x < width; ++x) {
            if (in[x] >= kBilevelThreshold) {
                out[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        out[4 * x] = in[3 * x + 2];
        out[4 * x + 1] = in[3 * x + 1];
        out[4 * x + 2] = in[3 * x];
        out[4 * x + 3] = 255;
    }
}

// Swaps two drawn rows into DIB order through a row of scratch memory, so that every byte is read
// before the shuffle's overlapping store reaches it.
void ExchangeRows(unsigned char* top, unsigned char* bottom, unsigned char* scratch, size_t pixelBytes,
                  int width, bool swapRedAndBlue) {
    std::memcpy(scratch, top, pixelBytes);
    if (swapRedAndBlue) {
        SwapRedAndBlue(top, bottom, width);
        SwapRedAndBlue(bottom, scratch, width);
    } else {
        std::memcpy(top, bottom, pixelBytes);
        std::memcpy(bottom, scratch, pixelBytes);
    }
}

} // namespace

bool IsSupportedPixelFormat(int bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

bool IsDrawnInPlace(int bitsPerPixel) {
    return bitsPerPixel == 8 || bitsPerPixel == 24;
}

size_t DibRowBytes(int width, int bitsPerPixel) {
    return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

unsigned char* LayOutPackedDib(std::vector<unsigned char>& dib, int width, int height, int bitsPerPixel,
                               double dpi) {
    size_t paletteBytes = 4 * static_cast<size_t>(PaletteSize(bitsPerPixel));
    dib.resize(kHeaderSize + paletteBytes + DibRowBytes(width, bitsPerPixel) * height);
    WriteHeader(dib.data(), width, height, bitsPerPixel, dpi);
    WritePalette(dib.data() + kHeaderSize, PaletteSize(bitsPerPixel));
    return dib.data() + kHeaderSize + paletteBytes;
}

void FinishDrawnRows(unsigned char* rows, int width, int height, int bitsPerPixel) {
    size_t rowBytes = DibRowBytes(width, bitsPerPixel);
    size_t pixelBytes = static_cast<size_t>(width) * (bitsPerPixel / 8);
    bool swapRedAndBlue = bitsPerPixel == 24;
    std::vector<unsigned char> scratch(pixelBytes);
    for (int y = 0; y < height / 2; ++y) {
        ExchangeRows(rows + rowBytes * y, rows + rowBytes * (height - 1 - y), scratch.data(), pixelBytes,
                     width, swapRedAndBlue);
    }
    if (height % 2 == 1 && swapRedAndBlue) {
        unsigned char* middle = rows + rowBytes * (height / 2);
        std::memcpy(scratch.data(), middle, pixelBytes);
        SwapRedAndBlue(middle, scratch.data(), width);
    }
    for (int y = 0; y < height; ++y) {
        std::memset(rows + rowBytes * y + pixelBytes, 0, rowBytes - pixelBytes);
    }
}

void BuildPackedDib(const fz_pixmap* pixmap, int bitsPerPixel, double dpi, std::vector<unsigned char>& dib) {
    unsigned char* rows = LayOutPackedDib(dib, pixmap->w, pixmap->h, bitsPerPixel, dpi);
    size_t rowBytes = DibRowBytes(pixmap->w, bitsPerPixel);
    for (int y = 0; y < pixmap->h; ++y) {
        const unsigned char* source = pixmap->samples + pixmap->stride * (pixmap->h - 1 - y);
        ConvertRow(rows + rowBytes * y, rowBytes, source, pixmap->w, bitsPerPixel);
    }
}

} // namespace kpdfr
