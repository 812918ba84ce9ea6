#pragma once

#include <string>

namespace kestrelocr {

// A word's text without the white space around it: a word of white space alone is no word.
std::string TrimmedWord(const std::string& text);

} // namespace kestrelocr
