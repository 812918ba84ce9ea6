#include "jbig2/GenericRegionEncoder.h"

#include "jbig2/BilevelImage.h"
#include "jbig2/MqEncoder.h"

#include <algorithm>
#include <cstring>

namespace kimg {
namespace {

constexpr uint32_t kTypicalPredictionContext = 0x9B25;
constexpr int kNoBlack = 1 << 30;
constexpr size_t kPadding = 2; // zero bytes after each row: reads of x + 4 never leave the buffer

// One row of the bitmap with zero bytes after it, so that pixels right of the width read as white.
class PaddedRow {
public:
    PaddedRow(size_t stride, int width) : bytes_(stride + kPadding, 0), stride_(stride), width_(width) {}

    void load(const uint8_t* row) { std::memcpy(bytes_.data(), row, stride_); }
    const uint8_t* bytes() const { return bytes_.data(); }
    // Pixels left of 0 are white too.
    uint32_t pixel(int x) const { return x < 0 ? 0 : bytes_[size_t(x) >> 3] >> (7 - (x & 7)) & 1; }
    // Bits 15..0 are the pixels of byte i and of byte i + 1.
    uint32_t pair(size_t i) const { return uint32_t(bytes_[i]) << 8 | bytes_[i + 1]; }

    // The first black pixel at or after `start`, kNoBlack when there is none.
    int nextBlack(int start) const {
        if (start >= width_)
            return kNoBlack;
        size_t byte = size_t(start) >> 3;
        unsigned value = bytes_[byte] & (0xFFu >> (start & 7));
        while (value == 0) {
            if (++byte >= stride_)
                return kNoBlack;
            value = bytes_[byte];
        }
        return int(byte * 8) + __builtin_clz(value) - 24;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t stride_;
    int width_;
};

// The three sliding windows that make up a template-0 context: 5 pixels of row y-2 (x-2..x+2),
// 7 of row y-1 (x-3..x+3) and the 4 coded pixels left of x. Moving one pixel right shifts each window by
// one pixel, so a context costs three shifts instead of sixteen pixel reads.
struct ContextWindows {
    uint32_t above2 = 0, above1 = 0, current = 0;

    void reset(const PaddedRow& row2, const PaddedRow& row1, const PaddedRow& row0, int x) {
        above2 = above1 = current = 0;
        for (int dx = -2; dx <= 2; ++dx)
            above2 = above2 << 1 | row2.pixel(x + dx);
        for (int dx = -3; dx <= 3; ++dx)
            above1 = above1 << 1 | row1.pixel(x + dx);
        for (int dx = -4; dx <= -1; ++dx)
            current = current << 1 | row0.pixel(x + dx);
    }
    uint32_t context() const { return above2 << 11 | above1 << 4 | current; }
};

class RowCoder {
public:
    RowCoder(MqEncoder& coder, const PaddedRow& row2, const PaddedRow& row1, const PaddedRow& row0, int width)
        : coder_(coder), row2_(row2), row1_(row1), row0_(row0), width_(width) {}

    void code() {
        windows_.reset(row2_, row1_, row0_, 0);
        int x = 0;
        while (x < width_)
            x = codeFromByte(x);
    }

private:
    // Codes pixels from x to the end of x's byte, or up to a white stretch; returns the next pixel.
    int codeFromByte(int x) {
        const size_t byte = size_t(x) >> 3;
        // Pixel x + 3 of row y-2 and x + 4 of row y-1 enter the windows; both lie in this byte or the next.
        const uint32_t ahead2 = row2_.pair(byte), ahead1 = row1_.pair(byte);
        const uint32_t current = row0_.bytes()[byte];
        const int end = std::min(width_, int(byte * 8) + 8);
        for (; x < end; ++x) {
            const int j = x & 7;
            const uint32_t context = windows_.context();
            const uint32_t bit = current >> (7 - j) & 1;
            if (context == 0 && bit == 0)
                return codeWhiteStretch(x);
            coder_.encode(context, int(bit));
            windows_.above2 = (windows_.above2 << 1 | (ahead2 >> (12 - j) & 1)) & 0x1F;
            windows_.above1 = (windows_.above1 << 1 | (ahead1 >> (11 - j) & 1)) & 0x7F;
            windows_.current = (windows_.current << 1 | bit) & 0x0F;
        }
        return x;
    }

    // A white stretch in an all-white neighbourhood: every pixel of it has context 0.
    int codeWhiteStretch(int x) {
        const int end =
            std::min({row0_.nextBlack(x), row1_.nextBlack(x + 4) - 3, row2_.nextBlack(x + 3) - 2, width_});
        coder_.encodeRun(0, 0, uint32_t(end - x));
        windows_.reset(row2_, row1_, row0_, end);
        return end;
    }

    MqEncoder& coder_;
    const PaddedRow &row2_, &row1_, &row0_;
    int width_;
    ContextWindows windows_;
};

} // namespace

bool codeGenericRegion(MqEncoder& coder, const BilevelImage& image, bool typicalPrediction,
                       const std::atomic<size_t>* limit) {
    const int width = image.width();
    const size_t stride = image.stride();
    // Rows y-2, y-1 and y; rotated as the coder moves down. Rows above the top are white.
    PaddedRow rows[3] = {PaddedRow(stride, width), PaddedRow(stride, width), PaddedRow(stride, width)};
    PaddedRow *above2 = &rows[0], *above1 = &rows[1], *current = &rows[2];
    bool previousTypical = false;
    for (int y = 0; y < image.height(); ++y) {
        current->load(image.row(y));
        const bool typical = typicalPrediction && std::memcmp(current->bytes(), above1->bytes(), stride) == 0;
        if (typicalPrediction) {
            coder.encode(kTypicalPredictionContext, typical != previousTypical);
            previousTypical = typical;
        }
        if (!typical)
            RowCoder(coder, *above2, *above1, *current, width).code();
        std::swap(above2, above1);  // y-1 becomes y-2
        std::swap(above1, current); // y becomes y-1; the old y-2 buffer is reused for the next row
        if (limit && coder.codedBytes() > limit->load(std::memory_order_relaxed))
            return false;
    }
    return true;
}

std::vector<uint8_t> encodeGenericRegion(const BilevelImage& image) {
    MqEncoder coder(1u << 16);
    codeGenericRegion(coder, image, true);
    return coder.finish();
}

std::vector<uint8_t> encodeGenericRegionWithin(const BilevelImage& image, const std::atomic<size_t>& limit) {
    MqEncoder coder(1u << 16);
    if (!codeGenericRegion(coder, image, true, &limit))
        return {};
    return coder.finish();
}

} // namespace kimg
