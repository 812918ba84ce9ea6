#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kpdftest {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kpdftest-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()))
        root_ = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ignored);
}

} // namespace kpdftest
