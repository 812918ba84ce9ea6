/*
 * Holds the log callback in a function-local static, null until installed.
 */
#include "CompressorLog.h"

namespace colourclustering {

std::atomic<ColorClusteringLogCallback>& LogSink() {
    static std::atomic<ColorClusteringLogCallback> sink{nullptr};
    return sink;
}

} // namespace colourclustering
