// Loads a compressor module with dlopen, as the writer does, and resolves its three exports.
#pragma once

#include "colourclustering.h"

#include <string>

namespace clusteringtest {

using ClusteringFunction = decltype(&ColorClustering);
using ErrorStringFunction = decltype(&ColorClusteringGetErrorString);
using SetLogFunction = decltype(&ColorClusteringSetLogCallback);

// Owns the dlopen handle, so it cannot be copied: two owners would close it twice. The function
// pointers must not be called once the object is gone.
class CompressorModule {
public:
    explicit CompressorModule(const std::string& path);
    ~CompressorModule();
    CompressorModule(const CompressorModule&) = delete;
    CompressorModule& operator=(const CompressorModule&) = delete;

    // Check this before calling through the pointers. LoadError explains a failed dlopen only; it
    // stays empty when the module loads but lacks an export.
    bool Usable() const { return cluster != nullptr && errorString != nullptr && setLog != nullptr; }
    const std::string& LoadError() const { return loadError_; }

    ClusteringFunction cluster = nullptr;
    ErrorStringFunction errorString = nullptr;
    SetLogFunction setLog = nullptr;

private:
    void* handle_ = nullptr;
    std::string loadError_;
};

} // namespace clusteringtest
