/*
 * Answers three questions about simple Latin fonts from fixed tables: which WinAnsi code a
 * character has, which glyph name a code has, and whether a character counts as standard Latin.
 * The functions keep no state and don't call each other. A font writer uses the first to pick
 * codes and the second to find out which codes need an entry in Differences.
 */
#include "fonts/WinAnsiEncoding.h"

#include "fonts/programs/CffStandardStrings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kestrel::winansi {

namespace {

// The codes of 128 to 159 that stand for characters outside Latin-1.
const std::pair<char32_t, uint8_t> kHighCodes[] = {
    {0x20AC, 128}, {0x201A, 130}, {0x0192, 131}, {0x201E, 132}, {0x2026, 133}, {0x2020, 134}, {0x2021, 135},
    {0x02C6, 136}, {0x2030, 137}, {0x0160, 138}, {0x2039, 139}, {0x0152, 140}, {0x017D, 142}, {0x2018, 145},
    {0x2019, 146}, {0x201C, 147}, {0x201D, 148}, {0x2022, 149}, {0x2013, 150}, {0x2014, 151}, {0x02DC, 152},
    {0x2122, 153}, {0x0161, 154}, {0x203A, 155}, {0x0153, 156}, {0x017E, 158}, {0x0178, 159},
};

// The glyph names WinAnsiEncoding gives codes, as SIDs of the CFF standard strings (0: unnamed). The one
// name that is no standard string is the Euro's, code 128.
const uint16_t kGlyphNameSids[256] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   2,   3,   4,   5,   6,   7,   104,
    9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,
    29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,
    49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  124, 66,  67,  68,
    69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,
    89,  90,  91,  92,  93,  94,  95,  0,   0,   0,   117, 101, 118, 121, 112, 113, 126, 122, 192, 107,
    142, 0,   199, 0,   0,   65,  8,   105, 119, 116, 111, 137, 127, 153, 221, 108, 148, 0,   228, 198,
    1,   96,  97,  98,  103, 100, 160, 102, 131, 170, 139, 106, 151, 14,  165, 128, 161, 156, 164, 169,
    125, 152, 115, 114, 133, 150, 143, 120, 158, 155, 163, 123, 174, 171, 172, 176, 173, 175, 138, 177,
    181, 178, 179, 180, 185, 182, 183, 184, 154, 186, 190, 187, 188, 191, 189, 168, 141, 196, 193, 194,
    195, 197, 157, 149, 203, 200, 201, 205, 202, 204, 144, 206, 210, 207, 208, 209, 214, 211, 212, 213,
    167, 215, 219, 216, 217, 220, 218, 159, 147, 225, 222, 223, 224, 226, 162, 227,
};
// The name table holds 0 for this code, so GlyphNameOf has to test for it before the lookup.
constexpr uint8_t kEuroCode = 128;

// Ranges of code points (inclusive) that a non-symbolic Latin font covers.
const std::pair<char32_t, char32_t> kStandardLatin[] = {
    {0, 126},     {161, 172},   {174, 178},   {180, 189},   {191, 255},     {305, 305},
    {321, 322},   {338, 339},   {352, 353},   {376, 376},   {381, 382},     {402, 402},
    {733, 733},   {8211, 8212}, {8216, 8218}, {8220, 8222}, {8230, 8230},   {8240, 8240},
    {8249, 8250}, {8260, 8260}, {8364, 8364}, {8482, 8482}, {64257, 64258},
};

} // namespace

// Code points up to 255 that pass the first test are their own code, as U+00E9 gives 233. The
// others are looked up among the high codes, as U+2019 gives 146, and a character in neither, such
// as U+0100, has no code.
std::optional<uint8_t> CodeFor(char32_t codePoint) {
    if (codePoint <= 23 || (codePoint >= 32 && codePoint <= 126) || (codePoint >= 161 && codePoint <= 177) ||
        (codePoint >= 179 && codePoint <= 255))
        return static_cast<uint8_t>(codePoint);
    // The code points below 256 that the test above left out also come here. The table lists none
    // of them, so they end without a code.
    const auto found = std::find_if(std::begin(kHighCodes), std::end(kHighCodes),
                                    [codePoint](const auto& entry) { return entry.first == codePoint; });
    if (found == std::end(kHighCodes))
        return std::nullopt;
    return found->second;
}

// Goes from code to SID to string: code 65 holds SID 34, the standard string "A". The 8-bit
// parameter can't index past the 256 entries.
const char* GlyphNameOf(uint8_t code) {
    if (code == kEuroCode)
        return "Euro";
    const uint16_t sid = kGlyphNameSids[code];
    // An unnamed code gives an empty string and not null, so callers can compare the result with a
    // std::string directly.
    return sid == 0 ? "" : fontprograms::CffStandardString(sid);
}

// Both ends of a range count: 338 and 339 belong to the set, while 179 falls between two ranges
// and does not. This set is separate from the codes: 178 is in it although CodeFor gives it none.
bool InStandardLatinSet(char32_t codePoint) {
    return std::any_of(std::begin(kStandardLatin), std::end(kStandardLatin), [codePoint](const auto& range) {
        return codePoint >= range.first && codePoint <= range.second;
    });
}

} // namespace kestrel::winansi
