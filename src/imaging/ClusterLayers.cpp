#include "imaging/ClusterLayers.h"

#include <cstring>
#include <new>

namespace kestrel {

namespace {

void PutLittleEndian(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool LayerIsSound(const ClusterImage& layer, int64_t bytesPerPixel) {
    return layer.data && layer.width > 0 && layer.height > 0 && layer.stride >= layer.width * bytesPerPixel &&
           layer.length >= static_cast<int64_t>(layer.stride) * layer.height;
}

} // namespace

ClusterGeometry ClusterGeometry::For(int scanWidth, int scanHeight, int pageWidth, int pageHeight,
                                     bool fitted) {
    ClusterGeometry geometry;
    geometry.pageWidth = pageWidth;
    geometry.pageHeight = pageHeight;
    if (!fitted)
        return geometry;
    geometry.scaleX = static_cast<double>(pageWidth) / scanWidth;
    geometry.scaleY = static_cast<double>(pageHeight) / scanHeight;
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
    PutLittleEndian(dib, 0, 40, 4);
    PutLittleEndian(dib, 4, static_cast<uint32_t>(layer.width), 4);
    PutLittleEndian(dib, 8, static_cast<uint32_t>(layer.height), 4);
    PutLittleEndian(dib, 12, 1, 2);
    PutLittleEndian(dib, 14, 24, 2);
    PutLittleEndian(dib, 20, static_cast<uint32_t>(rows), 4);
    PutLittleEndian(dib, 24, xPels, 4);
    PutLittleEndian(dib, 28, yPels, 4);
    const size_t copied = static_cast<size_t>(layer.width) * 3;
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
        for (int32_t column = 0; column < layer.width; ++column)
            if (source[column] & 1)
                target[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
    }
    return mask;
}

} // namespace kestrel
