#pragma once

#include "engine/Status.h"

#include <string>
#include <vector>

namespace kestrel {

// A text as Unicode code points, with the UTF-8 / UTF-16 conversions PDF needs.
class UnicodeString {
public:
    UnicodeString() = default;
    explicit UnicodeString(std::vector<char32_t> codePoints) : codePoints_(std::move(codePoints)) {}

    // Decodes UTF-8; each malformed sequence becomes U+FFFD.
    static UnicodeString FromUTF8(const std::string& utf8);
    Status FromUTF16BE(const std::string& bytes);
    Status FromUTF16LE(const std::string& bytes);

    Status ToUTF8(std::string& utf8) const;
    std::string ToUTF16BE(bool withByteOrderMark) const;

    const std::vector<char32_t>& CodePoints() const { return codePoints_; }

private:
    Status FromUTF16(const std::string& bytes, bool bigEndian, const char* operation);
    std::vector<char32_t> codePoints_;
};

} // namespace kestrel
