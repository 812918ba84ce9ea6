// Pages of repeated shapes made from arbitrary bytes, so that the JBIG2 coder's glyph classes,
// refinement and perceptual rules run on adversarial glyphs, not only on noise (which the coder sends
// to one generic region): the first bytes give a tile (its size and pixels), the page holds copies of
// it on a grid, each copy with pixels flipped where the later bytes say. Both modes code every page.
#include "kestrelimage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr int kHeader = 4;

int touch(void* user, const unsigned char* bytes, size_t count) {
    auto* sum = static_cast<unsigned*>(user);
    for (size_t i = 0; i < count; ++i)
        *sum += bytes[i];
    return 0;
}

class Page {
public:
    Page(int width, int height) : width_(width), height_(height), stride_((width + 7) / 8) {
        rows_.assign(size_t(stride_) * size_t(height), 0);
    }
    void flip(int x, int y) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            rows_[size_t(y) * size_t(stride_) + size_t(x / 8)] ^= uint8_t(0x80 >> (x % 8));
    }
    void code(int options, unsigned& sum) const {
        SaveBWImageToJBig2(rows_.data(), width_, height_, stride_, 1, options, 300, 300, &sum, touch);
    }

private:
    int width_, height_, stride_;
    std::vector<uint8_t> rows_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader || size > kMaxInput)
        return 0;
    // Tiles from 1 x 1 to 64 x 64, copies from 1 to 16 on each side with a gap of 0 to 7 pixels.
    const int tileWidth = 1 + data[0] % 64, tileHeight = 1 + data[1] % 64;
    const int across = 1 + data[2] % 16, down = 1 + (data[2] >> 4), gap = data[3] % 8;
    const size_t tileBits = size_t(tileWidth) * size_t(tileHeight);
    const uint8_t* tile = data + kHeader;
    const size_t tileBytes = std::min(size - kHeader, (tileBits + 7) / 8);
    const uint8_t* noise = tile + tileBytes;
    const size_t noiseBytes = size - kHeader - tileBytes;
    const int pitchX = tileWidth + gap, pitchY = tileHeight + gap;
    Page page(across * pitchX, down * pitchY);
    size_t next = 0; // the noise byte the next copy starts at
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column) {
            const int left = column * pitchX, top = row * pitchY;
            for (size_t bit = 0; bit < tileBits && bit / 8 < tileBytes; ++bit)
                if (tile[bit / 8] >> (7 - bit % 8) & 1)
                    page.flip(left + int(bit % size_t(tileWidth)), top + int(bit / size_t(tileWidth)));
            // Up to four flipped pixels per copy, anywhere in its cell and one pixel around it.
            for (int flips = 0; flips < 4 && next < noiseBytes; ++flips, ++next) {
                const uint8_t at = noise[next];
                if (at == 0)
                    break;
                page.flip(left - 1 + at % (pitchX + 2), top - 1 + (at / 16) % (pitchY + 2));
            }
        }
    unsigned sum = 0;
    page.code(0, sum);
    page.code(KIMG_JBIG2_PERCEPTUAL, sum);
    return 0;
}
