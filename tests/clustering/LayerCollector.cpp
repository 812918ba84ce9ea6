/*
 * Runs a compressor on an in-memory bitmap and keeps its layers as owned copies that tests can
 * query afterwards. Run passes `this` as user data, which lets the static Receive find the
 * collector and append to layers_. Foreground and PageCoverage are worked out from layers_ on each
 * call, so they describe the latest Run.
 */
#include "LayerCollector.h"

namespace clusteringtest {

int32_t LayerCollector::Run(const CompressorModule& module, const std::vector<uint8_t>& dib, int sensitivity,
                            int compressLevel) {
    // Without this, a second Run would append behind the old layers and Background() would still
    // return the first run's.
    layers_.clear();
    return module.cluster(dib.data(), static_cast<int32_t>(dib.size()), this, &LayerCollector::Receive,
                          sensitivity, compressLevel);
}

void LayerCollector::Receive(void* userData, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b,
                             const ClusterImage* image, int32_t isBackground, int32_t colorNumber,
                             int32_t index) {
    CapturedLayer layer;
    layer.x = x;
    layer.y = y;
    layer.r = r;
    layer.g = g;
    layer.b = b;
    layer.isBackground = isBackground;
    layer.colorNumber = colorNumber;
    layer.index = index;
    layer.length = image->length;
    layer.width = image->width;
    layer.height = image->height;
    layer.stride = image->stride;
    layer.format = image->format;
    layer.pixels.assign(image->data, image->data + image->length);
    static_cast<LayerCollector*>(userData)->layers_.push_back(std::move(layer));
}

// The pointers lead into layers_, so they dangle after the next Run or once the collector is gone.
std::vector<const CapturedLayer*> LayerCollector::Foreground() const {
    std::vector<const CapturedLayer*> foreground;
    for (const CapturedLayer& layer : layers_) {
        if (!layer.isBackground) {
            foreground.push_back(&layer);
        }
    }
    return foreground;
}

std::vector<int> LayerCollector::PageCoverage(int width, int height) const {
    std::vector<int> coverage(static_cast<size_t>(width) * height, 0);
    int number = 0;
    for (const CapturedLayer* layer : Foreground()) {
        // Counts foreground layers only, from 1, so Foreground()[number - 1] is the layer behind a
        // coverage value. Where masks overlap, the later one wins.
        ++number;
        for (int row = 0; row < layer->height; ++row) {
            for (int column = 0; column < layer->width; ++column) {
                const int x = layer->x + column;
                const int y = layer->y + row;
                if (layer->MaskBit(column, row) && x >= 0 && y >= 0 && x < width && y < height) {
                    coverage[static_cast<size_t>(y) * width + x] = number;
                }
            }
        }
    }
    return coverage;
}

} // namespace clusteringtest
