/*
 * Loads the compressor's module and looks up its three functions by name, logging a failure and
 * leaving the pointer null, so callers must check IsUsable before using the pointers.
 */
#include "imaging/ClusterLibrary.h"

#include "base/HostLog.h"

namespace kestrel {

namespace {

// The cast checks nothing, so Function must match the symbol's real signature; the header derives
// the types from the declarations with decltype.
template <typename Function> Function Resolve(const platform::LoadedModule& module, const char* name) {
    void* address = module.Symbol(name);
    if (!address)
        HostLog::Write("Function %s not found in dll.", name);
    return reinterpret_cast<Function>(address);
}

} // namespace

std::string ClusterLibrary::DefaultPath() {
    return platform::OwnModuleFolder() + "/x64/" + kModuleName;
}

ClusterLibrary::ClusterLibrary(const std::string& path) {
    if (!module_.Load(path)) {
        // dlopen gives a text, not a number: the code logged is 0 and the reason follows.
        HostLog::Write("Load dll %s failed! Errorcode is %d.", path.c_str(), 0);
        HostLog::Write("%s\n", module_.Error().c_str());
        return;
    }
    cluster_ = Resolve<ClusterFunction>(module_, "ColorClustering");
    errorString_ = Resolve<ErrorStringFunction>(module_, "ColorClusteringGetErrorString");
    setLog_ = Resolve<SetLogFunction>(module_, "ColorClusteringSetLogCallback");
}

} // namespace kestrel
