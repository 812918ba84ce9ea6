/*
 * Checks, byte for byte, how PDF tokens are written into a string buffer. Each test builds a
 * Written, sends values through its writer and compares the bytes collected by the stream. The
 * table of reals runs twice, once in the locale already in force and once in a German one, and
 * must give the same text both times.
 */
#include "engine/PrimitiveWriter.h"
#include "engine/OutputStringBufferStream.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace kestrel;

namespace {

struct Written {
    OutputStringBufferStream stream;
    // Takes the address of stream, so stream must stay declared first: members are built in
    // declaration order.
    PrimitiveWriter writer{&stream};
    std::string Bytes() const { return stream.Bytes(); }
};

struct RealCase {
    double value;
    const char* text;
};

// Six decimals are kept and rounded, then trailing zeros go: 12.3456789 becomes 12.345679, while
// -0.0000001 rounds to zero but keeps its sign.
const RealCase kReals[] = {{595.0, "595"},
                           {0.5, "0.5"},
                           {12.3456789, "12.345679"},
                           {0.0000001, "0"},
                           {-0.0000001, "-0"},
                           {1.5, "1.5"},
                           {100.0, "100"},
                           {1e-9, "0"},
                           {-72.25, "-72.25"},
                           {0.0, "0"},
                           {1234567.125, "1234567.125"}};

void ExpectReals() {
    for (const RealCase& real : kReals) {
        Written out;
        out.writer.PutReal(real.value, TokenEnd::None);
        EXPECT_EQ(out.Bytes(), real.text) << real.value;
    }
}

} // namespace

TEST(PrimitiveWriter, RealsInFixedNotationWithoutTrailingZeros) {
    ExpectReals();
}

TEST(PrimitiveWriter, RealsIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // German uses a decimal comma, so 0.5 must not come out as 0,5. A failed EXPECT does not
    // return, so the locale is still restored.
    ExpectReals();
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PrimitiveWriter, NamesEscapeDelimitersSpacesAndHighBytes) {
    Written out;
    out.writer.PutName("A B#C\xE9(x)/", TokenEnd::None);
    EXPECT_EQ(out.Bytes(), "/A#20B#23C#e9#28x#29#2f");
}

TEST(PrimitiveWriter, LiteralStringsEscapeParenthesesBackslashAndControlBytes) {
    Written out;
    out.writer.PutLiteralString(std::string("a(b)\\c\nd\xFE", 9), TokenEnd::Space);
    EXPECT_EQ(out.Bytes(), "(a\\(b\\)\\\\c\\012d\\376) ");
}

TEST(PrimitiveWriter, HexStringsAreUppercase) {
    Written out;
    // The explicit length is needed because the data starts with a NUL byte.
    out.writer.PutBytesAsHex(std::string("\x00\x41\xAB\xff", 4), TokenEnd::NewLine);
    EXPECT_EQ(out.Bytes(), "<0041ABFF>\r\n");
}

TEST(PrimitiveWriter, KeywordsEndTheLineAndArraysKeepTheirSpacing) {
    Written out;
    out.writer.OpenArray();
    out.writer.PutInteger(3);
    out.writer.PutInteger(-2);
    out.writer.CloseArray(TokenEnd::Space);
    out.writer.PutBoolean(true);
    out.writer.PutNull(TokenEnd::None);
    out.writer.PutKeyword(" obj");
    out.writer.PutComment("PDF-1.5");
    EXPECT_EQ(out.Bytes(), "[ 3 -2 ] true null obj\r\n%PDF-1.5\r\n");
}
