/*
 * Prepares the layers of a colour-clustering run for writing into a PDF: the background becomes a
 * 24-bit DIB with a JPEG 2000 quality matched to its content, masks become packed 1-bit rows, and
 * the geometry turns scan pixels into page points. The functions share no state. Those that read
 * pixels check the layer with LayerIsSound first, because their row arithmetic relies on its
 * stride and length.
 */
#include "imaging/ClusterLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kestrel {

namespace {

void PutLittleEndian(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The 64-bit bytesPerPixel widens the product, so it cannot overflow an int. Ten 3-byte pixels
// need a stride of at least 30; with stride 32 and 5 rows, length must be at least 160.
bool LayerIsSound(const ClusterImage& layer, int64_t bytesPerPixel) {
    return layer.data && layer.width > 0 && layer.height > 0 && layer.stride >= layer.width * bytesPerPixel &&
           layer.length >= static_cast<int64_t>(layer.stride) * layer.height;
}

// Whether the block of up to kBlock x kBlock pixels at column, row (in blocks) varies by more than a
// flat area's grain in any channel.
constexpr int kBlock = 8;
constexpr int kFlatRange = 12;

// Blocks at the right and bottom edges are cut short: with a width of 20 the third column covers
// pixels 16 to 19. A channel running from 200 to 212 is still flat, 200 to 213 is busy.
bool BlockIsBusy(const ClusterImage& layer, int column, int row) {
    uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    const int x1 = std::min(layer.width, (column + 1) * kBlock),
              y1 = std::min(layer.height, (row + 1) * kBlock);
    for (int y = row * kBlock; y < y1; ++y) {
        const uint8_t* pixel = layer.data + static_cast<size_t>(y) * layer.stride + column * kBlock * 3;
        for (int x = column * kBlock; x < x1; ++x, pixel += 3) {
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], pixel[k]);
                high[k] = std::max(high[k], pixel[k]);
            }
        }
    }
    return high[0] - low[0] > kFlatRange || high[1] - low[1] > kFlatRange || high[2] - low[2] > kFlatRange;
}

} // namespace

int BackgroundJp2Quality(const ClusterImage& layer, int quality) {
    constexpr double kStepsPerDoubling = 12.5;
    constexpr double kSmallestShare = 1.0 / 16; // a page of flat paper is coded at 8 times the ratio
    if (quality >= 100 || !LayerIsSound(layer, 3))
        return quality;
    const int columns = (layer.width + kBlock - 1) / kBlock, rows = (layer.height + kBlock - 1) / kBlock;
    int64_t busy = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            busy += BlockIsBusy(layer, column, row) ? 1 : 0;
    const double share =
        std::max(kSmallestShare, static_cast<double>(busy) / (static_cast<double>(columns) * rows));
    // Pictures get twice the configured rate, within the configured rate for the whole layer.
    const int lowered = quality + static_cast<int>(std::lround(kStepsPerDoubling * std::log2(2 * share)));
    // With half the blocks busy the logarithm is 0 and the quality stays. A quarter gives -12.5,
    // rounded to -13, so 80 becomes 67; the floor of 1/16 gives -37.5, so 80 becomes 42. Above
    // half the value would rise, and the clamp holds it at quality.
    return std::clamp(lowered, 1, quality);
}

ClusterGeometry ClusterGeometry::For(int scanWidth, int scanHeight, int pageWidth, int pageHeight,
                                     bool fitted) {
    ClusterGeometry geometry;
    geometry.pageWidth = pageWidth;
    geometry.pageHeight = pageHeight;
    if (!fitted)
        return geometry;
    geometry.scaleX = static_cast<double>(pageWidth) / scanWidth;
    geometry.scaleY = static_cast<double>(pageHeight) / scanHeight;
    // The smaller scale wins on both axes. A 1000 x 2000 scan on a 600 x 800 page has scales 0.6
    // and 0.4; 0.4 is used and the spare 200 points give an offsetX of 100.
    if (geometry.scaleY > geometry.scaleX) {
        geometry.offsetY = (pageHeight - scanHeight * geometry.scaleX) * 0.5;
        geometry.scaleY = geometry.scaleX;
    } else {
        geometry.offsetX = (pageWidth - scanWidth * geometry.scaleY) * 0.5;
        geometry.scaleX = geometry.scaleY;
    }
    geometry.fitted = true;
    return geometry;
}

// The result's y is the lower edge measured upwards, hence scanHeight - y - height. Unfitted at
// 300 dpi, a layer 300 high at y 0 in a 3300-high scan lands at 3000 * 0.24 = 720. A resolution of
// 0 or less counts as one point per pixel.
ClusterGeometry::Box ClusterGeometry::LayerBox(int x, int y, int width, int height, int scanHeight, int xDpi,
                                               int yDpi) const {
    if (fitted)
        return Box{static_cast<float>(x * scaleX + offsetX),
                   static_cast<float>((scanHeight - y - height) * scaleY + offsetY),
                   static_cast<float>(width * scaleX), static_cast<float>(height * scaleY)};
    const double pointsX = xDpi > 0 ? 72.0 / xDpi : 1.0;
    const double pointsY = yDpi > 0 ? 72.0 / yDpi : 1.0;
    return Box{static_cast<float>(pointsX * x), static_cast<float>(pointsY * (scanHeight - y - height)),
               static_cast<float>(width * pointsX), static_cast<float>(height * pointsY)};
}

std::optional<std::string> BackgroundDib(const ClusterImage& layer, int xDpi, int yDpi) {
    if (!LayerIsSound(layer, 3))
        return std::nullopt;
    const size_t stride = (24 * static_cast<size_t>(layer.width) + 31) / 32 * 4;
    const size_t rows = stride * static_cast<size_t>(layer.height);
    std::string dib;
    try {
        dib.assign(40 + rows, '\0');
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const uint32_t xPels = static_cast<uint32_t>(xDpi * 39.37 + 0.5);
    const uint32_t yPels = static_cast<uint32_t>(yDpi * 39.37 + 0.5);
    // Header fields not set here stay 0 from the assign, among them the compression, where 0 means
    // uncompressed. The positive height marks the rows as bottom-up.
    PutLittleEndian(dib, 0, 40, 4);
    PutLittleEndian(dib, 4, static_cast<uint32_t>(layer.width), 4);
    PutLittleEndian(dib, 8, static_cast<uint32_t>(layer.height), 4);
    PutLittleEndian(dib, 12, 1, 2);
    PutLittleEndian(dib, 14, 24, 2);
    PutLittleEndian(dib, 20, static_cast<uint32_t>(rows), 4);
    PutLittleEndian(dib, 24, xPels, 4);
    PutLittleEndian(dib, 28, yPels, 4);
    const size_t copied = static_cast<size_t>(layer.width) * 3;
    // The first layer row goes to the last DIB row. The two strides may differ, so width * 3 bytes
    // are copied and the padding stays 0.
    for (int32_t row = 0; row < layer.height; ++row)
        std::memcpy(&dib[40 + stride * static_cast<size_t>(layer.height - 1 - row)],
                    layer.data + static_cast<size_t>(layer.stride) * row, copied);
    return dib;
}

std::optional<std::vector<uint8_t>> PackMask(const ClusterImage& layer) {
    if (!LayerIsSound(layer, 1))
        return std::nullopt;
    const size_t rowBytes = (static_cast<size_t>(layer.width) + 31) / 32 * 4;
    std::vector<uint8_t> mask;
    try {
        mask.assign(rowBytes * static_cast<size_t>(layer.height), 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    for (int32_t row = 0; row < layer.height; ++row) {
        const uint8_t* source = layer.data + static_cast<size_t>(layer.stride) * row;
        uint8_t* target = &mask[rowBytes * static_cast<size_t>(row)];
        // Just the lowest bit of a source byte counts. Column 10 sets 0x20 in byte 1 of its row.
        for (int32_t column = 0; column < layer.width; ++column)
            if (source[column] & 1)
                target[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
    }
    return mask;
}

} // namespace kestrel
