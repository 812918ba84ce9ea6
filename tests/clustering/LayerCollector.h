// Records every layer a compressor delivers, in order, with a copy of its pixels.
#pragma once

#include "CompressorModule.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace clusteringtest {

struct CapturedLayer {
    int32_t x = 0, y = 0, r = 0, g = 0, b = 0;
    int32_t isBackground = 0, colorNumber = 0, index = 0;
    int64_t length = 0;
    int32_t width = 0, height = 0, stride = 0, format = 0;
    std::vector<uint8_t> pixels;

    bool MaskBit(int column, int row) const {
        return (pixels[static_cast<size_t>(row) * stride + column] & 1) != 0;
    }
    const uint8_t* BackgroundPixel(int column, int row) const {
        return &pixels[static_cast<size_t>(row) * stride + column * 3];
    }
};

class LayerCollector {
public:
    int32_t Run(const CompressorModule& module, const std::vector<uint8_t>& dib, int sensitivity = 50,
                int compressLevel = 50);

    const std::vector<CapturedLayer>& Layers() const { return layers_; }
    const CapturedLayer& Background() const { return layers_.front(); }
    std::vector<const CapturedLayer*> Foreground() const;
    // For each scan pixel the index (1-based) of the foreground layer that covers it, 0 for none.
    std::vector<int> PageCoverage(int width, int height) const;

private:
    static void Receive(void* userData, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b,
                        const ClusterImage* image, int32_t isBackground, int32_t colorNumber, int32_t index);

    std::vector<CapturedLayer> layers_;
};

} // namespace clusteringtest
