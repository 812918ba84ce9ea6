// The process-wide sink of the compressor's log lines. The host installs it once; it is read on every
// line, so it lives in an atomic and may be replaced while another thread compresses.
#pragma once

#include "colourclustering.h"

#include <atomic>

namespace colourclustering {

std::atomic<ColorClusteringLogCallback>& LogSink();

template <typename... Args> void LogLine(const char* format, Args... args) {
    const ColorClusteringLogCallback sink = LogSink().load(std::memory_order_acquire);
    if (sink != nullptr) {
        sink(format, args...);
    }
}

} // namespace colourclustering
