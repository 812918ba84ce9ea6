#include "jbig2/GenericRegionEncoder.h"

#include "jbig2/BilevelImage.h"
#include "jbig2/MqEncoder.h"

#include <algorithm>
#include <cstring>

namespace kimg {
namespace {

constexpr uint32_t kTypicalPredictionContext = 0x9B25;
constexpr int kNoBlack = 1 << 30;

// Reads one row of the bitmap, with every pixel left of 0 or right of the width white.
class RowReader {
public:
    RowReader(const uint8_t* bits, int width, size_t stride) : bits_(bits), width_(width), stride_(stride) {}

    int pixel(int x) const {
        if (x < 0 || x >= width_)
            return 0;
        return bits_[x >> 3] >> (7 - (x & 7)) & 1;
    }

    // The first black pixel at or after `start`, kNoBlack when there is none.
    int nextBlack(int start) const {
        if (start >= width_)
            return kNoBlack;
        size_t byte = size_t(start) >> 3;
        unsigned value = bits_[byte] & (0xFFu >> (start & 7));
        while (value == 0) {
            if (++byte == stride_)
                return kNoBlack;
            value = bits_[byte];
        }
        return int(byte * 8) + __builtin_clz(value) - 24;
    }

private:
    const uint8_t* bits_;
    int width_;
    size_t stride_;
};

// The three sliding windows that make up a template-0 context: 5 pixels of row y-2 (x-2..x+2),
// 7 of row y-1 (x-3..x+3) and the 4 coded pixels left of x. Moving one pixel right shifts each window by
// one pixel, so a context costs three shifts instead of sixteen pixel reads.
struct ContextWindows {
    uint32_t above2 = 0, above1 = 0, current = 0;

    void reset(const RowReader& row2, const RowReader& row1, const RowReader& row0, int x) {
        above2 = above1 = current = 0;
        for (int dx = -2; dx <= 2; ++dx)
            above2 = above2 << 1 | uint32_t(row2.pixel(x + dx));
        for (int dx = -3; dx <= 3; ++dx)
            above1 = above1 << 1 | uint32_t(row1.pixel(x + dx));
        for (int dx = -4; dx <= -1; ++dx)
            current = current << 1 | uint32_t(row0.pixel(x + dx));
    }
    uint32_t context() const { return above2 << 11 | above1 << 4 | current; }
    void advance(const RowReader& row2, const RowReader& row1, int x, int codedBit) {
        above2 = (above2 << 1 | uint32_t(row2.pixel(x + 3))) & 0x1F;
        above1 = (above1 << 1 | uint32_t(row1.pixel(x + 4))) & 0x7F;
        current = (current << 1 | uint32_t(codedBit)) & 0x0F;
    }
};

void encodeRow(MqEncoder& coder, const RowReader& row2, const RowReader& row1, const RowReader& row0,
               int width) {
    ContextWindows windows;
    windows.reset(row2, row1, row0, 0);
    int x = 0;
    while (x < width) {
        const uint32_t context = windows.context();
        const int bit = row0.pixel(x);
        if (context == 0 && bit == 0) {
            // A white stretch in an all-white neighbourhood: every pixel of it has context 0.
            const int end =
                std::min({row0.nextBlack(x), row1.nextBlack(x + 4) - 3, row2.nextBlack(x + 3) - 2, width});
            coder.encodeRun(0, 0, uint32_t(end - x));
            x = end;
            windows.reset(row2, row1, row0, x);
            continue;
        }
        coder.encode(context, bit);
        windows.advance(row2, row1, x, bit);
        ++x;
    }
}

} // namespace

std::vector<uint8_t> encodeGenericRegion(const BilevelImage& image) {
    MqEncoder coder(1u << 16);
    const int width = image.width();
    const size_t stride = image.stride();
    const std::vector<uint8_t> whiteRow(stride, 0);
    bool previousTypical = false;
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* above1 = y >= 1 ? image.row(y - 1) : whiteRow.data();
        const uint8_t* above2 = y >= 2 ? image.row(y - 2) : whiteRow.data();
        const bool typical = std::memcmp(image.row(y), above1, stride) == 0;
        coder.encode(kTypicalPredictionContext, typical != previousTypical);
        previousTypical = typical;
        if (typical)
            continue;
        encodeRow(coder, RowReader(above2, width, stride), RowReader(above1, width, stride),
                  RowReader(image.row(y), width, stride), width);
    }
    return coder.finish();
}

} // namespace kimg
