#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The one UTF-8 decoder of the library. A malformed sequence is a bad lead or continuation byte, a
// sequence cut short, an overlong form, a surrogate or a value past U+10FFFF; each one becomes a single
// U+FFFD and the text around it is kept. Callers that want to tell the host ask IsValidUtf8 first.
bool IsValidUtf8(std::string_view text);
// The text with every malformed sequence replaced; the text itself when it is valid.
std::string RepairUtf8(std::string_view text);
std::vector<char32_t> DecodeUtf8(std::string_view text);

} // namespace kestrel
