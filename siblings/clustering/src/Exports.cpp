// The three C entry points. Each runs inside one guard so that no exception reaches the host.
#include "Compressor.h"
#include "CompressorLog.h"
#include "ResultText.h"
#include "colourclustering.h"

#include <new>

using namespace colourclustering;

namespace {

// Passes the code returned by the work through unchanged and turns an exception into a result
// code. The bad_alloc handler has to stand before the catch-all, which would otherwise report lack
// of memory as an internal error.
template <typename Work> int32_t Guarded(Work work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return COLORCLUSTERING_ERR_NO_MEMORY;
    } catch (...) {
        return COLORCLUSTERING_ERR_INTERNAL;
    }
}

} // namespace

extern "C" {

COLOURCLUSTERING_API int32_t COLOURCLUSTERING_CALL ColorClustering(const uint8_t* dib, int32_t dibSize,
                                                                   void* userData,
                                                                   ColorClusterCallback callback,
                                                                   int32_t sensitivity,
                                                                   int32_t compressLevel) {
    const int32_t result = Guarded([&] {
        return CompressScan(dib, dibSize, LayerSink{callback, userData}, sensitivity, compressLevel);
    });
    // Logging after the guard covers both kinds of failure: codes returned by CompressScan and
    // codes made from an exception.
    if (result != COLORCLUSTERING_OK) {
        LogLine("ColorClustering: failed with code %d: %s\n", result, ResultText(result));
    }
    return result;
}

COLOURCLUSTERING_API const char* COLOURCLUSTERING_CALL ColorClusteringGetErrorString(int32_t code) {
    return ResultText(code);
}

COLOURCLUSTERING_API void COLOURCLUSTERING_CALL
ColorClusteringSetLogCallback(ColorClusteringLogCallback callback) {
    // The release order lets a thread that reads this pointer with an acquire load also see what
    // the host wrote before registering it.
    LogSink().store(callback, std::memory_order_release);
}

} // extern "C"
