/*
 * Maps result codes to fixed English messages through a single switch, with unlisted codes falling
 * to the default.
 */
#include "ResultText.h"

#include "colourclustering.h"

namespace colourclustering {

// Returns string literals, which live as long as the program, so callers may keep the pointer and
// must not free it.
const char* ResultText(int32_t code) {
    switch (code) {
    case COLORCLUSTERING_OK:
        return "success";
    case COLORCLUSTERING_ERR_ARGUMENT:
        return "invalid argument: null bitmap or callback, or bitmap shorter than its header";
    case COLORCLUSTERING_ERR_UNSUPPORTED:
        return "unsupported bitmap: not an uncompressed 1, 4, 8, 24 or 32-bit DIB with a 40-byte header";
    // Unlike the argument error, this concerns the size the header describes, not the header's own
    // length.
    case COLORCLUSTERING_ERR_TRUNCATED:
        return "truncated bitmap: fewer bytes than its header describes";
    case COLORCLUSTERING_ERR_TOO_LARGE:
        return "bitmap size out of range: empty, or larger than the compressor accepts";
    case COLORCLUSTERING_ERR_NO_MEMORY:
        return "out of memory";
    case COLORCLUSTERING_ERR_INTERNAL:
        return "internal error in the colour-clustering compressor";
    default:
        return "unknown colour-clustering error";
    }
}

} // namespace colourclustering
