/*
 * Splits PostScript text into tokens on demand. Next skips white space and comments, picks the
 * token kind from one byte and leaves position_ just behind what it consumed; at the end of the
 * text it returns an End token. Binary shares that position, so it must be called right after the
 * token that announces the data, before another Next. Words and numbers are read alike, and
 * ParsePostScriptNumber then tells them apart.
 */
#include "PostScriptScanner.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace kestrel::fontprograms {

namespace {

// A longer run of regular characters is cut here, and the rest comes back as a further token.
constexpr size_t kMaxTokenLength = 65536;

bool IsWhite(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}

bool IsDelimiter(uint8_t c) {
    // strchr also matches the terminating zero of its list, so a zero byte, which counts as white
    // space, has to be excluded.
    return std::strchr("()<>[]{}/%", c) != nullptr && c != 0;
}

} // namespace

bool ParsePostScriptNumber(const std::string& text, double& value) {
    // from_chars would also take "nan" and "inf", which PostScript spells as names.
    if (text.empty() || std::strchr("0123456789+-.", text[0]) == nullptr) {
        return false;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Radix form, base before the hash and digits after it: 16#FF is 255 and 8#17 is 15.
    if (size_t hash = text.find('#'); hash != std::string::npos) {
        int radix = 0;
        auto radixResult = std::from_chars(begin, begin + hash, radix);
        long long digits = 0;
        // The base must fill all the text before the hash, and from_chars accepts only bases 2 to
        // 36.
        if (radixResult.ptr != begin + hash || radix < 2 || radix > 36) {
            return false;
        }
        auto digitsResult = std::from_chars(begin + hash + 1, end, digits, radix);
        value = static_cast<double>(digits);
        return digitsResult.ec == std::errc() && digitsResult.ptr == end;
    }
    // from_chars accepts a leading minus but not a plus.
    if (*begin == '+') {
        ++begin;
    }
    auto result = std::from_chars(begin, end, value);
    // The whole text must be consumed, so 12abc is not a number and Next returns it as a word.
    return result.ec == std::errc() && result.ptr == end;
}

void PostScriptScanner::SkipWhiteAndComments() {
    while (position_ < text_.size) {
        uint8_t c = text_.data[position_];
        if (IsWhite(c)) {
            ++position_;
        } else if (c == '%') {
            while (position_ < text_.size && text_.data[position_] != '\n' && text_.data[position_] != '\r') {
                ++position_;
            }
        } else {
            return;
        }
    }
}

std::string PostScriptScanner::ReadRegular() {
    size_t start = position_;
    while (position_ < text_.size && !IsWhite(text_.data[position_]) && !IsDelimiter(text_.data[position_]) &&
           position_ - start < kMaxTokenLength) {
        ++position_;
    }
    return std::string(reinterpret_cast<const char*>(text_.data + start), position_ - start);
}

std::string PostScriptScanner::ReadString() {
    std::string value;
    // Next has already consumed the opening parenthesis. Balanced inner pairs stay in the text, so
    // (a(b)c) yields a(b)c.
    int depth = 1;
    while (position_ < text_.size && value.size() < kMaxTokenLength) {
        char c = static_cast<char>(text_.data[position_++]);
        if (c == '\\' && position_ < text_.size) {
            char escaped = static_cast<char>(text_.data[position_++]);
            const char* from = "nrtbf";
            const char* to = "\n\r\t\b\f";
            const char* found = std::strchr(from, escaped);
            // The two lists run in parallel. An escaped parenthesis is stored here without
            // touching depth, so it can neither open nor close a level.
            value.push_back(found != nullptr && escaped != 0 ? to[found - from] : escaped);
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            break;
        }
        value.push_back(c);
    }
    return value;
}

PostScriptToken PostScriptScanner::Next() {
    using Kind = PostScriptToken::Kind;
    PostScriptToken token;
    SkipWhiteAndComments();
    if (position_ >= text_.size) {
        return token;
    }
    uint8_t c = text_.data[position_];
    switch (c) {
    case '[':
    case ']':
    case '{':
    case '}':
        ++position_;
        token.kind = c == '['   ? Kind::OpenArray
                     : c == ']' ? Kind::CloseArray
                     : c == '{' ? Kind::OpenProc
                                : Kind::CloseProc;
        return token;
    case '(':
        ++position_;
        token.kind = Kind::String;
        token.text = ReadString();
        return token;
    case '<':
        ++position_;
        token.kind = Kind::HexString;
        // The digits are skipped, not decoded, so the token's text stays empty.
        while (position_ < text_.size && text_.data[position_] != '>') {
            ++position_;
        }
        // Without a closing bracket this leaves position_ one past the size, which Next still
        // treats as the end and Binary refuses.
        ++position_;
        return token;
    case '/':
        ++position_;
        token.kind = Kind::Name;
        token.text = ReadRegular();
        return token;
    default:
        break;
    }
    if (c == ')' || c == '>') {
        ++position_; // stray closing delimiters carry nothing
        return Next();
    }
    // The byte is neither white space nor a delimiter here, so at least one byte is consumed and
    // the scanner moves on.
    token.text = ReadRegular();
    token.kind = ParsePostScriptNumber(token.text, token.number) ? Kind::Number : Kind::Word;
    return token;
}

bool PostScriptScanner::Binary(size_t length, ByteSpan& bytes) {
    // position_ is on the separator after the token. If that is 10 and length is 5, the data is
    // bytes 11 to 15 and scanning resumes at 16. On failure position_ does not move.
    size_t start = position_ + 1;
    if (!text_.Contains(start, length)) {
        return false;
    }
    bytes = text_.Sub(start, length);
    position_ = start + length;
    return true;
}

} // namespace kestrel::fontprograms
