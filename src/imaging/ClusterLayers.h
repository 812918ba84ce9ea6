#pragma once

#include <colourclustering.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// Where a clustered scan goes on its page: the page size, and for a fixed page size the scale and
// centring that fit the scan into it.
struct ClusterGeometry {
    int pageWidth = 0, pageHeight = 0; // points
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    bool fitted = false;

    // The page of the given size; fitted: a fixed size the scan is scaled into and centred on.
    static ClusterGeometry For(int scanWidth, int scanHeight, int pageWidth, int pageHeight, bool fitted);

    struct Box {
        float x, y, width, height;
    };
    // A layer's box in points; x, y are its top-left corner in scan pixels, y downwards.
    Box LayerBox(int x, int y, int width, int height, int scanHeight, int xDpi, int yDpi) const;
};

// The background layer as a 24-bit packed DIB (rows bottom-up) with the scan's resolution; none when no
// memory can be had or the layer is malformed.
std::optional<std::string> BackgroundDib(const ClusterImage& layer, int xDpi, int yDpi);

// The JPEG 2000 quality for a background layer, from the configured one: what holds pictures (8 x 8
// blocks that are not flat) is coded at half the configured compression ratio, flat paper and tints
// cost next to nothing, and the layer as a whole stays within the configured ratio. A page whose
// pictures fill a quarter of the background is coded at twice the configured ratio (the image library
// doubles the ratio every 12.5 steps of quality). Lossless (100 and above) stays as it is.
int BackgroundJp2Quality(const ClusterImage& layer, int quality);

// A mask layer as 1-bit rows, most significant bit first, each row padded to 4 bytes, top row first.
std::optional<std::vector<uint8_t>> PackMask(const ClusterImage& layer);

} // namespace kestrel
