#pragma once

#include "images/TiffPageInformation.h"

#include <tiffio.h>

#include <optional>
#include <vector>

namespace kestrel {

// The bytes of a TIFF page as the image XObject takes them: the raw strip when it is copied, otherwise
// the decoded rows (top to bottom, colour samples only). Nullopt, with a log line, when the strip cannot
// be read or decoded; a copy that turns out impossible switches info to decoding. inputSize, the size of
// the whole TIFF, bounds what a strip may claim.
std::optional<std::vector<uint8_t>> ReadTiffPageData(TIFF* tiff, TIFFPageInformation& info, size_t inputSize);

} // namespace kestrel
