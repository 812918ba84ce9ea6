// One compression from bitmap to delivered layers.
#pragma once

#include "LayerDelivery.h"

#include <cstdint>

namespace colourclustering {

// Returns a ColorClusteringResult code. May throw std::bad_alloc; the caller maps it.
int32_t CompressScan(const uint8_t* dib, int32_t dibSize, const LayerSink& sink, int32_t sensitivity,
                     int32_t compressLevel);

} // namespace colourclustering
