#include "images/SampleDeflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace kestrel {

namespace {

// Smaller than zlib's default level on scans and photos, in half its time or less
// (bench/peers/flate.sh); the image library deflates its TIFF strips at the same level.
constexpr int kLevel = 7;

struct CompressorRelease {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

} // namespace

bool WriteDeflatedSamples(IByteWriter& output, const uint8_t* samples, size_t count) {
    const std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor(
        libdeflate_alloc_compressor(kLevel));
    if (!compressor)
        return false;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), count);
    // Left uninitialised: only the pages the deflated data fills are touched.
    const std::unique_ptr<uint8_t[]> deflated(new (std::nothrow) uint8_t[bound]);
    if (!deflated)
        return false;
    const size_t size = libdeflate_zlib_compress(compressor.get(), samples, count, deflated.get(), bound);
    return size > 0 && output.Write(deflated.get(), size) == size;
}

} // namespace kestrel
