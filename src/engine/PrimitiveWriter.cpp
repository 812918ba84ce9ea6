/*
 * Turns values into PDF tokens and sends them to the attached stream. Each method puts its token
 * together, passes it to WriteRaw and then adds the chosen separator. No state is kept between
 * calls, so balancing arrays and ordering tokens is up to the caller.
 */
#include "engine/PrimitiveWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kestrel {

namespace {

// Space, control bytes, delimiters and non-ASCII bytes would end or corrupt a name, and # itself
// starts an escape. strchr would also match a zero byte, but the range test has already caught it.
bool NeedsNameEscape(unsigned char byte) {
    return byte < 33 || byte > 126 || std::strchr("()<>[]{}/%#", byte) != nullptr;
}

} // namespace

// Without a stream, output is silently dropped.
void PrimitiveWriter::WriteRaw(const uint8_t* bytes, size_t length) {
    if (stream_ && length > 0)
        stream_->Write(bytes, length);
}

void PrimitiveWriter::WriteRaw(const std::string& bytes) {
    WriteRaw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void PrimitiveWriter::PutSeparator(TokenEnd end) {
    if (end == TokenEnd::Space)
        WriteRaw(" ");
    else if (end == TokenEnd::NewLine)
        WriteRaw("\r\n");
}

void PrimitiveWriter::PutKeyword(const std::string& keyword) {
    WriteRaw(keyword);
    PutLineEnd();
}

// The name is passed without its slash, which is added here: "A B" becomes /A#20B.
void PrimitiveWriter::PutName(const std::string& name, TokenEnd end) {
    std::string text = "/";
    text.reserve(name.size() + 1);
    for (unsigned char byte : name) {
        if (NeedsNameEscape(byte)) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "#%02x", byte);
            text += escape;
        } else {
            text += static_cast<char>(byte);
        }
    }
    WriteRaw(text);
    PutSeparator(end);
}

void PrimitiveWriter::PutInteger(long long value, TokenEnd end) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    WriteRaw(reinterpret_cast<const uint8_t*>(digits), static_cast<size_t>(result.ptr - digits));
    PutSeparator(end);
}

// 12.5 is first 12.500000 and then 12.5, while 3 loses its zeros and then the bare point.
// Infinities and NaN have no PDF notation and become 0.
std::string PrimitiveWriter::FormatReal(double value) {
    if (!std::isfinite(value))
        value = 0;
    // The largest double has 309 digits before the point, so sign, point and six decimals still
    // fit.
    char digits[512];
    // to_chars never consults the locale, unlike printf.
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    std::string text(digits, result.ptr);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

void PrimitiveWriter::PutReal(double value, TokenEnd end) {
    WriteRaw(FormatReal(value));
    PutSeparator(end);
}

// Parentheses are escaped even when balanced, so the string's end never depends on its contents.
void PrimitiveWriter::PutLiteralString(const std::string& bytes, TokenEnd end) {
    std::string text = "(";
    text.reserve(bytes.size() + 2);
    for (unsigned char byte : bytes) {
        if (byte == '(' || byte == ')' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte < 0x20 || byte > 0x7E) {
            char escape[5];
            // Always three octal digits, so that a digit that follows is not read as part of the
            // escape: a line feed followed by 1 gives \0121.
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            text += escape;
        } else {
            text += static_cast<char>(byte);
        }
    }
    text += ')';
    WriteRaw(text);
    PutSeparator(end);
}

// Two digits per byte, high half first, so 0x4F gives 4F; an empty string gives <>.
void PrimitiveWriter::PutBytesAsHex(const std::string& bytes, TokenEnd end) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "<";
    text.reserve(bytes.size() * 2 + 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    text += '>';
    WriteRaw(text);
    PutSeparator(end);
}

// The digits are written as they are, so the caller must pass valid hexadecimal.
void PrimitiveWriter::PutHexText(const std::string& hexDigits, TokenEnd end) {
    WriteRaw("<" + hexDigits + ">");
    PutSeparator(end);
}

void PrimitiveWriter::PutBoolean(bool value, TokenEnd end) {
    WriteRaw(value ? "true" : "false");
    PutSeparator(end);
}

void PrimitiveWriter::PutNull(TokenEnd end) {
    WriteRaw("null");
    PutSeparator(end);
}

// The text must not contain a line break, since a PDF comment ends there and the rest would be
// read as syntax.
void PrimitiveWriter::PutComment(const std::string& text) {
    WriteRaw("%" + text);
    PutLineEnd();
}

// The space belongs to the opening bracket; elements bring their own, giving [ 1 2 ].
void PrimitiveWriter::OpenArray() {
    WriteRaw("[ ");
}

void PrimitiveWriter::CloseArray(TokenEnd end) {
    WriteRaw("]");
    PutSeparator(end);
}

void PrimitiveWriter::PutLineEnd() {
    WriteRaw("\r\n");
}

} // namespace kestrel
