#include "encoders/SampleDeflate.h"

#include "core/Error.h"

#include <libdeflate.h>

#include <new>

namespace kimg {
namespace {

// On scanned pages and photos, with and without differencing, level 7 makes smaller data than zlib's
// default level in half its time or less (bench/peers/flate.sh); level 8 and up cost more time than
// they save bytes.
constexpr int kLevel = 7;

struct CompressorRelease {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

} // namespace

DeflatedSamples deflateSamples(const uint8_t* samples, size_t count) {
    const std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor(
        libdeflate_alloc_compressor(kLevel));
    require(compressor != nullptr, Status::noMemory);
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), count);
    // Left uninitialised: only the pages the deflated data fills are ever touched.
    DeflatedSamples deflated{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bound]), 0};
    require(deflated.bytes != nullptr, Status::noMemory);
    deflated.size = libdeflate_zlib_compress(compressor.get(), samples, count, deflated.bytes.get(), bound);
    require(deflated.size > 0, Status::codec);
    return deflated;
}

} // namespace kimg
