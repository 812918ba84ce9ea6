// Feeds arbitrary bytes to the compressor as a packed DIB. The first two bytes choose sensitivity and
// compress level; the rest is the bitmap. Every delivered byte is read so that the sanitizers see
// uninitialised or out-of-bounds layer data.
#include "Compressor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Bitmaps are at most a few hundred kilobytes here: enough for every header path, small enough that
// one input runs in milliseconds.
constexpr size_t kMaximumInput = 256 * 1024;

void TouchLayer(void* userData, int32_t, int32_t, int32_t, int32_t, int32_t, const ClusterImage* image,
                int32_t, int32_t, int32_t) {
    uint32_t sum = 0;
    for (int64_t i = 0; i < image->length; ++i) {
        sum += image->data[i];
    }
    if (image->length != static_cast<int64_t>(image->stride) * image->height || image->stride <= 0) {
        std::abort();
    }
    *static_cast<uint32_t*>(userData) += sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kMaximumInput) {
        return 0;
    }
    uint32_t checksum = 0;
    const colourclustering::LayerSink sink{&TouchLayer, &checksum};
    try {
        colourclustering::CompressScan(data + 2, static_cast<int32_t>(size - 2), sink, data[0] % 101,
                                       data[1] % 101);
    } catch (...) {
        // Out of memory is reported by the module's guard; here it is not a finding.
    }
    return checksum == 0xFFFFFFFFu ? 1 : 0;
}
