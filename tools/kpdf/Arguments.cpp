#include "Arguments.h"

#include <cstdlib>

namespace kpdf {

Arguments::Arguments(int argc, char** argv, int first, const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flagOptions) {
    for (int i = first; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.size() < 2 || argument[0] != '-') {
            positional_.push_back(argument);
            continue;
        }
        if (flagOptions.count(argument)) {
            flags_.insert(argument);
        } else if (valueOptions.count(argument)) {
            if (i + 1 >= argc) {
                error_ = "option " + argument + " needs a value";
                return;
            }
            values_[argument] = argv[++i];
        } else {
            error_ = "unknown option " + argument;
            return;
        }
    }
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

int Arguments::Integer(const std::string& name, int fallback) {
    const auto text = Value(name);
    if (!text)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    if (text->empty() || *end != '\0') {
        error_ = "option " + name + " needs a whole number, not \"" + *text + "\"";
        return fallback;
    }
    return static_cast<int>(value);
}

bool ParsePageRange(const std::string& text, int& first, int& last) {
    char* end = nullptr;
    first = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    if (end == text.c_str() || first < 1)
        return false;
    if (*end == '\0') {
        last = first;
        return true;
    }
    if (*end != '-')
        return false;
    const char* rest = end + 1;
    if (*rest == '\0') {
        last = 0;
        return true;
    }
    last = static_cast<int>(std::strtol(rest, &end, 10));
    return *end == '\0' && last >= first;
}

} // namespace kpdf
