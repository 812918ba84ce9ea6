#pragma once

#include "core/ByteSpan.h"

#include <string>

namespace kimg {

// What in a JPEG's markers stops a reader, read from its start to its end-of-image marker: a file cut
// short (decoders make up what it lacks), a segment that libjpeg refuses (tables, frame and scan
// headers that do not fit together), restart markers out of order. Empty when every segment is sound
// and in order. Only the markers are read, at memory speed, not the coded data between them: damage
// there goes unseen. Takes bytes that readJpegMarkers took.
std::string jpegStructureDamage(ByteSpan bytes);

} // namespace kimg
