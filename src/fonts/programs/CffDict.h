#pragma once

#include "FontProgramStatus.h"

#include <vector>

namespace kestrel::fontprograms {

// DICT operators this library reads or rewrites; two-byte operators are 0x0C00 | second byte.
namespace cffop {
constexpr uint16_t kCharset = 15;
constexpr uint16_t kEncoding = 16;
constexpr uint16_t kCharStrings = 17;
constexpr uint16_t kPrivate = 18;
constexpr uint16_t kSubrs = 19;
constexpr uint16_t kDefaultWidthX = 20;
constexpr uint16_t kNominalWidthX = 21;
constexpr uint16_t kUniqueId = 13;
constexpr uint16_t kXuid = 14;
constexpr uint16_t kCharstringType = 0x0C06;
constexpr uint16_t kFontMatrix = 0x0C07;
constexpr uint16_t kRos = 0x0C1E;
constexpr uint16_t kCidCount = 0x0C22;
constexpr uint16_t kFdArray = 0x0C24;
constexpr uint16_t kFdSelect = 0x0C25;
constexpr uint16_t kFontName = 0x0C26;
} // namespace cffop

// One operator of a DICT with its operands. Operands read from a font keep their original bytes, so
// reals are written back exactly as they were.
struct CffDictEntry {
    uint16_t op = 0;
    std::vector<double> operands;
    std::vector<uint8_t> encodedOperands;
};

FontProgramStatus ParseCffDict(ByteSpan bytes, std::vector<CffDictEntry>& entries);
const CffDictEntry* FindCffDictEntry(const std::vector<CffDictEntry>& entries, uint16_t op);

// Builds entries for values that did not come from a font.
CffDictEntry MakeCffDictEntry(uint16_t op, const std::vector<double>& operands);
// Offsets and sizes are written as five-byte integers so that a layout pass need not iterate.
CffDictEntry MakeCffOffsetEntry(uint16_t op, const std::vector<int32_t>& operands);

std::vector<uint8_t> EncodeCffDict(const std::vector<CffDictEntry>& entries);

// Number encodings shared with Type 2 charstrings.
void EncodeCffInteger(std::vector<uint8_t>& out, int32_t value);
void EncodeCffReal(std::vector<uint8_t>& out, double value);

} // namespace kestrel::fontprograms
