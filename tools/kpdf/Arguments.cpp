/*
 * Sorts a command line into positionals, flags and option values in one pass, then turns option
 * text into integers and page ranges on request. The pass stops at the first bad word, leaving
 * what was collected so far and a message in Error(). Integer() can set that message too, so
 * Error() has to be read again after the last Integer() call.
 */
#include "Arguments.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kpdf {

Arguments::Arguments(int argc, char** argv, int first, const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flagOptions) {
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Only long options split at "=": "--dpi=300" is looked up as "--dpi", but "-o=x" as the
        // whole word.
        const size_t equals = argument.compare(0, 2, "--") == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        if (flagOptions.count(name)) {
            if (equals != std::string::npos) {
                error_ = "option " + name + " takes no value";
                return;
            }
            flags_.insert(name);
        } else if (valueOptions.count(name)) {
            if (equals == std::string::npos && i + 1 >= argc) {
                error_ = "option " + name + " needs a value";
                return;
            }
            // The next word is taken even if it starts with a dash, and a repeated option keeps
            // its last value.
            values_[name] = equals == std::string::npos ? argv[++i] : argument.substr(equals + 1);
        } else {
            error_ = "unknown option " + name;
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

int Arguments::Integer(const std::string& name, int fallback, int lowest, int highest) {
    const auto text = Value(name);
    if (!text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text->c_str(), &end, 10);
    // Empty text needs its own test because strtol stops at its terminator and gives 0. The range
    // is checked as a long, before the cast could cut it.
    if (text->empty() || *end != '\0' || errno == ERANGE || value < lowest || value > highest) {
        const std::string range = highest == INT_MAX
                                      ? std::to_string(lowest) + " or more"
                                      : "from " + std::to_string(lowest) + " to " + std::to_string(highest);
        // The first error wins, so a later bad option does not hide it.
        if (error_.empty())
            error_ = "option " + name + " is a whole number " + range + ", not \"" + *text + "\"";
        return fallback;
    }
    return static_cast<int>(value);
}

// "3-7" gives 3 and 7, "3-" gives 3 and 0, and "7-3" is refused. first and last may already be
// changed when this returns false.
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
