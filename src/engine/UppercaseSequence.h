#pragma once

#include <string>

namespace kestrel {

// Six uppercase letters counted like an odometer; names embedded font subsets (AAAAAB+Name).
class UppercaseSequence {
public:
    UppercaseSequence() { Reset(); }
    explicit UppercaseSequence(std::string start) : value_(std::move(start)) {}
    void Reset() { value_ = "AAAAAA"; }
    // Advances and returns the new value; at ZZZZZZ it stays and logs the overflow.
    const std::string& GetNextValue();
    const std::string& Value() const { return value_; }

private:
    std::string value_;
};

} // namespace kestrel
