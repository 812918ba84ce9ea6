#pragma once

#include <string>
#include <vector>

namespace kpdftest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    // The names of what the folder holds, sorted.
    std::vector<std::string> Names() const;

private:
    std::string root_;
};

} // namespace kpdftest
