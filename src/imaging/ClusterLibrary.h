#pragma once

#include "platform/ModuleLoader.h"

#include <colourclustering.h>

#include <string>

namespace kestrel {

// The colour-clustering compressor, loaded for one page from "x64/" beside this library.
class ClusterLibrary {
public:
    using ClusterFunction = decltype(&ColorClustering);
    using ErrorStringFunction = decltype(&ColorClusteringGetErrorString);
    using SetLogFunction = decltype(&ColorClusteringSetLogCallback);

    static constexpr const char* kModuleName = "libColourClusteringWrapper.so";

    // Loads the module at path and resolves its three functions, logging what is missing.
    explicit ClusterLibrary(const std::string& path);
    // The module's path for this library: <folder of this library>/x64/<module>.
    static std::string DefaultPath();

    bool IsUsable() const { return cluster_ && errorString_ && setLog_; }
    ClusterFunction Cluster() const { return cluster_; }
    ErrorStringFunction ErrorString() const { return errorString_; }
    SetLogFunction SetLogCallback() const { return setLog_; }

private:
    platform::LoadedModule module_;
    ClusterFunction cluster_ = nullptr;
    ErrorStringFunction errorString_ = nullptr;
    SetLogFunction setLog_ = nullptr;
};

} // namespace kestrel
