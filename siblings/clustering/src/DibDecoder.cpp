/*
 * Turns an uncompressed device-independent bitmap into a top-down scan with three bytes per pixel
 * and a luma plane. The header is checked and the byte count compared with the buffer before any
 * palette or pixel is read, so the row decoders carry no bounds checks of their own. Luma is
 * computed last, from the finished colour rows.
 */
#include "DibDecoder.h"

#include "ColourMath.h"
#include "colourclustering.h"

#include <array>
#include <cmath>
#include <cstring>

namespace colourclustering {
namespace {

constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;

// Assembled byte by byte, so neither the alignment of the buffer nor the byte order of the machine
// matters.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct DibHeader {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t paletteEntries = 0;
    uint32_t xPelsPerMeter = 0;
    uint32_t yPelsPerMeter = 0;
};

int ReadHeader(const uint8_t* dib, DibHeader& header) {
    // Only the 40-byte header is accepted; longer variants are turned down as unsupported.
    if (ReadU32(dib) != kHeaderSize) {
        return COLORCLUSTERING_ERR_UNSUPPORTED;
    }
    const auto width = static_cast<int32_t>(ReadU32(dib + 4));
    const auto height = static_cast<int32_t>(ReadU32(dib + 8));
    header.bitCount = ReadU16(dib + 14);
    const bool knownDepth = header.bitCount == 1 || header.bitCount == 4 || header.bitCount == 8 ||
                            header.bitCount == 24 || header.bitCount == 32;
    if (ReadU16(dib + 12) != 1 || ReadU32(dib + 16) != kUncompressed || !knownDepth) {
        return COLORCLUSTERING_ERR_UNSUPPORTED;
    }
    header.width = width;
    header.topDown = height < 0;
    // Widened before the sign is flipped, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    header.height = header.topDown ? -static_cast<int64_t>(height) : height;
    // Zero or negative sizes get this same error code. The product is taken in 64 bits and cannot
    // overflow.
    if (header.width <= 0 || header.height <= 0 || header.width > COLORCLUSTERING_MAX_SIDE ||
        header.height > COLORCLUSTERING_MAX_SIDE ||
        header.width * header.height > COLORCLUSTERING_MAX_PIXELS) {
        return COLORCLUSTERING_ERR_TOO_LARGE;
    }
    header.xPelsPerMeter = ReadU32(dib + 24);
    header.yPelsPerMeter = ReadU32(dib + 28);
    const uint32_t used = ReadU32(dib + 32);
    const uint32_t fullTable = header.bitCount <= 8 ? (1u << header.bitCount) : 0;
    if (header.bitCount <= 8) {
        // A count of 0 means a full table: 16 entries at 4 bits, 256 at 8.
        header.paletteEntries = used == 0 ? fullTable : used;
        if (header.paletteEntries > fullTable) {
            return COLORCLUSTERING_ERR_UNSUPPORTED;
        }
    } else {
        // Deeper bitmaps may still carry an optimisation palette in front of the rows.
        if (used > 256) {
            return COLORCLUSTERING_ERR_UNSUPPORTED;
        }
        header.paletteEntries = used;
    }
    return COLORCLUSTERING_OK;
}

// Same rounding and fallbacks as the writer uses for the page size, so both agree on the scan's scale.
int AxisDpi(uint32_t pelsPerMeter) {
    // Pixels per metre to dots per inch, rounded: 11811 gives 300.
    const int dpi = static_cast<int>(std::floor(pelsPerMeter * 254.0 / 10000.0 + 0.5));
    return dpi < 72 ? 96 : dpi;
}

int ScanDpi(const DibHeader& header) {
    // If either axis lacks a resolution, the other is ignored too.
    if (header.xPelsPerMeter == 0 || header.yPelsPerMeter == 0) {
        return 300;
    }
    const int dpi = (AxisDpi(header.xPelsPerMeter) + AxisDpi(header.yPelsPerMeter)) / 2;
    return dpi > 4800 ? 4800 : dpi;
}

using Palette = std::array<uint8_t, 256 * 3>;

// Indices beyond the table read as black, so a short table cannot send us out of bounds.
Palette ReadPalette(const uint8_t* table, uint32_t entries) {
    Palette palette{};
    for (uint32_t i = 0; i < entries && i < 256; ++i) {
        // Table entries are four bytes long; the fourth is dropped.
        std::memcpy(&palette[i * 3], table + i * 4, 3);
    }
    return palette;
}

void DecodeIndexedRow(const uint8_t* src, int width, int bitCount, const Palette& palette, uint8_t* dst) {
    const int perByte = 8 / bitCount;
    const int mask = (1 << bitCount) - 1;
    for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits per pixel, x = 0 shifts by 4 and
        // x = 1 by 0.
        const int shift = 8 - bitCount * (x % perByte + 1);
        const int index = (src[x / perByte] >> shift) & mask;
        std::memcpy(dst + x * 3, &palette[index * 3], 3);
    }
}

void DecodeRow(const uint8_t* src, const DibHeader& header, const Palette& palette, uint8_t* dst) {
    const int width = static_cast<int>(header.width);
    if (header.bitCount == 24) {
        std::memcpy(dst, src, static_cast<size_t>(width) * 3);
    } else if (header.bitCount == 32) {
        for (int x = 0; x < width; ++x) {
            std::memcpy(dst + x * 3, src + x * 4, 3);
        }
    } else {
        DecodeIndexedRow(src, width, header.bitCount, palette, dst);
    }
}

void FillLuma(ScanImage& scan) {
    const size_t count = scan.PixelCount();
    const uint8_t* p = scan.bgr.data();
    for (size_t i = 0; i < count; ++i, p += 3) {
        // The luma weights sum to 256, so white gives exactly 255 and the cast loses nothing.
        scan.luma[i] = static_cast<uint8_t>(Luma(p[0], p[1], p[2]));
    }
}

} // namespace

int DecodeDib(const uint8_t* dib, int32_t size, ScanImage& scan) {
    // The header is read without further length checks, so at least 40 bytes must be there. A
    // negative size fails here too, which keeps the unsigned cast below valid.
    if (dib == nullptr || size < static_cast<int32_t>(kHeaderSize)) {
        return COLORCLUSTERING_ERR_ARGUMENT;
    }
    DibHeader header;
    const int status = ReadHeader(dib, header);
    if (status != COLORCLUSTERING_OK) {
        return status;
    }
    const uint64_t tableBytes = static_cast<uint64_t>(header.paletteEntries) * 4;
    // Rows are padded to whole 32-bit words: 5 pixels at 24 bits fill 15 bytes and take 16.
    const uint64_t stride = (static_cast<uint64_t>(header.bitCount) * header.width + 31) / 32 * 4;
    const uint64_t rowsStart = kHeaderSize + tableBytes;
    // The last row's padding is not read, so a bitmap that omits it is still whole.
    const uint64_t lastRowBytes = (static_cast<uint64_t>(header.bitCount) * header.width + 7) / 8;
    if (rowsStart + stride * (header.height - 1) + lastRowBytes > static_cast<uint64_t>(size)) {
        return COLORCLUSTERING_ERR_TRUNCATED;
    }
    scan.width = static_cast<int>(header.width);
    scan.height = static_cast<int>(header.height);
    scan.dpi = ScanDpi(header);
    // The planes are sized here because the decoders write through pointers and indices and never
    // grow them.
    scan.bgr.resize(scan.PixelCount() * 3);
    scan.luma.resize(scan.PixelCount());
    // For deeper bitmaps the table only moves the start of the rows; its colours are not used.
    const Palette palette = ReadPalette(dib + kHeaderSize, header.bitCount <= 8 ? header.paletteEntries : 0);
    for (int y = 0; y < scan.height; ++y) {
        // Bottom-up bitmaps store the lowest row first, so with 10 rows output row 0 comes from
        // source row 9.
        const int sourceRow = header.topDown ? y : scan.height - 1 - y;
        DecodeRow(dib + rowsStart + stride * sourceRow, header, palette,
                  scan.bgr.data() + static_cast<size_t>(y) * scan.width * 3);
    }
    FillLuma(scan);
    return COLORCLUSTERING_OK;
}

} // namespace colourclustering
