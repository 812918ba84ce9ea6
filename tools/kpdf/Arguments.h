#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kpdf {

// A subcommand's arguments: positional inputs and "--name value" / "--name=value" / "-o value" / "--flag"
// options. "-" alone is a positional (standard input or output), and every word after "--" is one.
class Arguments {
public:
    // valueOptions take a value; flagOptions do not. Unknown options are errors.
    Arguments(int argc, char** argv, int first, const std::set<std::string>& valueOptions,
              const std::set<std::string>& flagOptions);

    const std::string& Error() const { return error_; }
    const std::vector<std::string>& Positional() const { return positional_; }
    std::optional<std::string> Value(const std::string& name) const;
    bool Flag(const std::string& name) const { return flags_.count(name) > 0; }
    // An integer option from lowest to highest; the fallback when absent; an error text when it is not a
    // whole number in that range.
    int Integer(const std::string& name, int fallback, int lowest, int highest);

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::string error_;
};

// "A-B", "A" or "A-" (1-based, inclusive; B 0 means the last page).
bool ParsePageRange(const std::string& text, int& first, int& last);

} // namespace kpdf
