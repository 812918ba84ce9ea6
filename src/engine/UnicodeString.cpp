/*
 * Converts text between encoded bytes and a vector of code points, which is the only state. Both
 * UTF-16 decoders run through one routine that differs only in byte order, and the encoders read
 * the code points without changing them. The UTF-16 decoders and ToUTF8 log a failure and return
 * it as a Status.
 */
#include "engine/UnicodeString.h"

#include "base/TraceLog.h"
#include "base/Utf8Text.h"

namespace kestrel {

UnicodeString UnicodeString::FromUTF8(const std::string& utf8) {
    return UnicodeString(DecodeUtf8(utf8));
}

Status UnicodeString::FromUTF16(const std::string& bytes, bool bigEndian, const char* operation) {
    if (bytes.size() % 2 != 0) {
        TRACE_LOG("UnicodeString::%s, invalid UTF16 string, has odd numbers of characters", operation);
        return Status::Failure;
    }
    auto unitAt = [&](size_t index) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        // The casts to unsigned char keep bytes of 0x80 and above from being sign-extended into
        // the other half of the unit.
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        return bigEndian ? static_cast<char32_t>(first << 8 | second)
                         : static_cast<char32_t>(second << 8 | first);
    };
    std::vector<char32_t> points;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // When no unit follows, 0 stands in for it; 0 lies outside the low surrogate range, so
            // a pair cut off at the end fails the same check.
            const char32_t low = i + 2 < bytes.size() ? unitAt(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                TRACE_LOG(
                    "UnicodeString::%s, fault string - high surrogat encountered without a low surrogate",
                    operation);
                return Status::Failure;
            }
            // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            // Steps over the low surrogate, in addition to the loop's own step.
            i += 2;
        } else {
            points.push_back(unit);
        }
    }
    // The member is replaced only after the whole input has decoded, so a failure leaves the
    // previous text in place.
    codePoints_ = std::move(points);
    return Status::Success;
}

Status UnicodeString::FromUTF16BE(const std::string& bytes) {
    return FromUTF16(bytes, true, "FromUTF16BE");
}

Status UnicodeString::FromUTF16LE(const std::string& bytes) {
    return FromUTF16(bytes, false, "FromUTF16LE");
}

Status UnicodeString::ToUTF8(std::string& utf8) const {
    // On failure utf8 keeps the characters encoded before the offending one, so callers must check
    // the Status before using it.
    utf8.clear();
    for (char32_t point : codePoints_) {
        if (point < 0x80) {
            utf8 += static_cast<char>(point);
        } else if (point < 0x800) {
            utf8 += static_cast<char>(0xC0 | (point >> 6));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            // For example U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            utf8 += static_cast<char>(0xE0 | (point >> 12));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point <= 0x10FFFF) {
            utf8 += static_cast<char>(0xF0 | (point >> 18));
            utf8 += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            TRACE_LOG("UnicodeString::ToUTF8, contains unicode characters that cannot be coded into UTF8");
            return Status::Failure;
        }
    }
    return Status::Success;
}

std::string UnicodeString::ToUTF16BE(bool withByteOrderMark) const {
    std::string bytes;
    if (withByteOrderMark)
        bytes += "\xFE\xFF";
    auto putUnit = [&bytes](char32_t unit) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    };
    for (char32_t point : codePoints_) {
        if (point >= 0x10000) {
            // The reverse of the pairing in FromUTF16: U+1F600 has offset 0xF600, which splits
            // into 0x3D and 0x200 and gives D83D DE00.
            const char32_t offset = point - 0x10000;
            putUnit(0xD800 + (offset >> 10));
            putUnit(0xDC00 + (offset & 0x3FF));
        } else {
            putUnit(point);
        }
    }
    return bytes;
}

} // namespace kestrel
