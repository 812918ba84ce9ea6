#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrel {

class ImagePageWriter;
class PDFPage;

// A page made through the colour-clustering compressor: the background picture first, then each
// one-colour layer as a JBIG2 stencil in its colour. 1-bit scans take the ordinary image page. 701 when
// the compressor is missing or fails (its text stays with the writer), else the result of the layers and
// of writing the page.
int MakeClusteredPage(ImagePageWriter& writer, const uint8_t* dib, size_t dibSize);

// The same layers drawn on the host's page in the box (x, y lower-left, width x height, points) that
// placementJson describes, the background through the placement itself. None for a 1-bit scan, which
// the caller draws as an ordinary image.
std::optional<int> DrawClusteredImage(ImagePageWriter& writer, PDFPage& page, const char* placementJson,
                                      double x, double y, double width, double height, const uint8_t* dib,
                                      size_t dibSize);

} // namespace kestrel
