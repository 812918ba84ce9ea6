#pragma once

#include "base/IByteWriter.h"

#include <cstdint>
#include <string>

namespace kestrel {

enum class TokenEnd { Space, NewLine, None };

// Writes the tokens of PDF syntax: names, numbers, strings, keywords, each with its separator.
class PrimitiveWriter {
public:
    explicit PrimitiveWriter(IByteWriter* stream = nullptr) : stream_(stream) {}
    void SetStream(IByteWriter* stream) { stream_ = stream; }
    IByteWriter* Stream() const { return stream_; }

    void PutKeyword(const std::string& keyword);
    void PutName(const std::string& name, TokenEnd end = TokenEnd::Space);
    void PutInteger(long long value, TokenEnd end = TokenEnd::Space);
    void PutReal(double value, TokenEnd end = TokenEnd::Space);
    void PutLiteralString(const std::string& bytes, TokenEnd end = TokenEnd::Space);
    void PutBytesAsHex(const std::string& bytes, TokenEnd end = TokenEnd::Space);
    void PutHexText(const std::string& hexDigits, TokenEnd end = TokenEnd::Space);
    void PutBoolean(bool value, TokenEnd end = TokenEnd::Space);
    void PutNull(TokenEnd end = TokenEnd::Space);
    void PutComment(const std::string& text);
    void OpenArray();
    void CloseArray(TokenEnd end = TokenEnd::Space);
    void PutLineEnd();
    void PutSeparator(TokenEnd end);
    void WriteRaw(const std::string& bytes);
    void WriteRaw(const uint8_t* bytes, size_t length);

    // Fixed notation with six decimals, trailing zeros and point removed, whatever the locale.
    static std::string FormatReal(double value);

private:
    IByteWriter* stream_;
};

} // namespace kestrel
