#pragma once

#include "FontProgramStatus.h"

#include <string>

namespace kestrel::fontprograms {

struct PostScriptToken {
    enum class Kind {
        End,
        Name,
        Word,
        Number,
        String,
        HexString,
        OpenArray,
        CloseArray,
        OpenProc,
        CloseProc
    };
    Kind kind = Kind::End;
    std::string text; // name without "/", word, string contents, or the number as written
    double number = 0;
};

// Splits the PostScript of a Type 1 font into tokens; binary charstring data is taken out with Binary().
class PostScriptScanner {
public:
    explicit PostScriptScanner(ByteSpan text) : text_(text) {}

    PostScriptToken Next();
    // The `length` bytes after the single space that follows an RD token; false when they are not there.
    bool Binary(size_t length, ByteSpan& bytes);
    size_t Position() const { return position_; }

private:
    void SkipWhiteAndComments();
    std::string ReadString();
    std::string ReadRegular();

    ByteSpan text_;
    size_t position_ = 0;
};

// Reads a PostScript number (integer, real or radix form) without regard to the locale.
bool ParsePostScriptNumber(const std::string& text, double& value);

} // namespace kestrel::fontprograms
