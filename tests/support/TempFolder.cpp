/*
 * Makes a uniquely named folder and removes it with its contents on destruction; root_ stays empty
 * when the folder could not be made.
 */
#include "TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace kpdftest {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kpdftest-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()))
        root_ = name.data();
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root_, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ignored);
}

} // namespace kpdftest
