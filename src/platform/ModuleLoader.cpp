/*
 * Loads a shared library through dlopen, keeping one handle per object, and finds the folder of
 * the library this code is linked into.
 */
#include "platform/ModuleLoader.h"

#include <dlfcn.h>

namespace kestrel::platform {

LoadedModule::~LoadedModule() {
    Unload();
}

bool LoadedModule::Load(const std::string& path) {
    // The old module goes first, so a failed Load leaves none loaded.
    Unload();
    // The module finds its own dependencies through its run path; the process's current folder is
    // never changed.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        error_ = reason ? reason : "unknown error";
    }
    return handle_ != nullptr;
}

void LoadedModule::Unload() {
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
}

void* LoadedModule::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

std::string OwnModuleFolder() {
    Dl_info info{};
    // dladdr names the file that contains this function's own address: "/opt/app/libx.so" gives
    // "/opt/app", a bare "libx.so" gives ".".
    if (!dladdr(reinterpret_cast<const void*>(&OwnModuleFolder), &info) || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace kestrel::platform
