/*
 * Opens the module at the given path and looks up its functions by their unmangled names. A failed
 * open keeps the dlerror text and leaves the pointers null; the destructor closes the handle if
 * there is one.
 */
#include "CompressorModule.h"

#include <dlfcn.h>

namespace clusteringtest {

CompressorModule::CompressorModule(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        loadError_ = dlerror();
        return;
    }
    cluster = reinterpret_cast<ClusteringFunction>(dlsym(handle_, "ColorClustering"));
    errorString = reinterpret_cast<ErrorStringFunction>(dlsym(handle_, "ColorClusteringGetErrorString"));
    setLog = reinterpret_cast<SetLogFunction>(dlsym(handle_, "ColorClusteringSetLogCallback"));
}

CompressorModule::~CompressorModule() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

} // namespace clusteringtest
