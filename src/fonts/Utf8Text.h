#pragma once

#include <string>
#include <vector>

namespace kestrel {

// Decodes UTF-8 into code points; false at a bad lead or continuation byte or a sequence cut short,
// with the code points before it kept. Overlong forms and surrogates pass.
bool DecodeUtf8(const std::string& utf8, std::vector<char32_t>& codePoints);

} // namespace kestrel
