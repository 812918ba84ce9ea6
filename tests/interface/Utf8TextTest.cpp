#include "base/Utf8Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace kestrel;

TEST(Utf8Text, EachMalformedSequenceBecomesOneReplacementAndTheRestIsKept) {
    const std::tuple<std::string, std::vector<char32_t>> cases[] = {
        {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'A', 0xE9, 0x20AC, 0x1F600}},
        {"", {}},
        {"A\xFF"
         "B",
         {U'A', 0xFFFD, U'B'}},                    // a byte that never leads
        {"a\xC3(", {U'a', 0xFFFD, U'('}},          // a lead without its continuation
        {"x\xE2\x82", {U'x', 0xFFFD}},             // cut short by the end
        {"\xC0\x80z", {0xFFFD, U'z'}},             // overlong NUL
        {"\xE0\x80\xAF", {0xFFFD}},                // overlong slash
        {"\xED\xA0\x80", {0xFFFD}},                // a surrogate
        {"\xF4\x90\x80\x80!", {0xFFFD, U'!'}},     // past U+10FFFF
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},          // the last code point
        {std::string("a\0b", 3), {U'a', 0, U'b'}}, // NUL is a character like any other
    };
    for (const auto& [utf8, expected] : cases) {
        EXPECT_EQ(DecodeUtf8(utf8), expected) << utf8;
        const bool wellFormed = std::find(expected.begin(), expected.end(), 0xFFFD) == expected.end();
        EXPECT_EQ(IsValidUtf8(utf8), wellFormed) << utf8;
        // Repairing gives valid UTF-8 that decodes to the same characters.
        const std::string repaired = RepairUtf8(utf8);
        EXPECT_TRUE(IsValidUtf8(repaired)) << utf8;
        EXPECT_EQ(DecodeUtf8(repaired), expected) << utf8;
        if (wellFormed) {
            EXPECT_EQ(repaired, utf8);
        }
    }
    EXPECT_EQ(RepairUtf8("A\xFF"
                         "B"),
              "A\xEF\xBF\xBD"
              "B");
}
