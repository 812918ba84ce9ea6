#pragma once

#include <optional>
#include <string>

namespace kestrel {

// "1.5" -> 15: a decimal number times ten, rounded down; nullopt when the text is not a number.
std::optional<int> VersionFromText(const std::string& text);

} // namespace kestrel
