#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

class ImagePageWriter;

// A page made through the colour-clustering compressor: the background picture first, then each
// one-colour layer as a JBIG2 stencil in its colour. 1-bit scans take the ordinary image page. 701 when
// the compressor is missing or fails (its text stays with the writer), else the result of the layers and
// of writing the page.
int MakeClusteredPage(ImagePageWriter& writer, const uint8_t* dib, size_t dibSize);

} // namespace kestrel
