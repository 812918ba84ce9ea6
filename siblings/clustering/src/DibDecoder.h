// Reads a packed DIB from untrusted bytes into a ScanImage.
#pragma once

#include "ScanImage.h"

#include <cstdint>

namespace colourclustering {

// Fills `scan` from the `size` bytes at `dib`. Every header field is checked against the byte count
// before a row is touched; returns a ColorClusteringResult code (0 on success).
int DecodeDib(const uint8_t* dib, int32_t size, ScanImage& scan);

} // namespace colourclustering
