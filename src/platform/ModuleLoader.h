#pragma once

#include <string>

namespace kestrel::platform {

// A shared library loaded at run time; unloaded when the object goes.
class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // False when it cannot be loaded; Error() then says why.
    bool Load(const std::string& path);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of an exported function, or null.
    void* Symbol(const char* name) const;
    const std::string& Error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

// The folder that holds this library's own file (no trailing slash).
std::string OwnModuleFolder();

} // namespace kestrel::platform
